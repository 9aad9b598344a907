/*
 * Wraps a script function so that native code can hold it and call it later as a std::function.
 * loadCallback and finishCallback check the value through from, share one holder among the copies
 * of the callback and turn the native arguments into script values. The holder roots the function
 * for its lifetime and compares machine ids before it touches it.
 */
#include "bindings/jsb/manual/ScriptFunctionCallback.h"

#include "bindings/core/ScriptConversions.h"
#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace bindings {

std::shared_ptr<ScriptFunctionCallback> ScriptFunctionCallback::from(const se::Value& value) {
    if (!value.isObject() || !value.toObject()->isFunction()) return nullptr;
    return std::make_shared<ScriptFunctionCallback>(value);
}

// Expects a callable object and does not check; from does that. The id is taken now to tell this
// machine from a later one.
ScriptFunctionCallback::ScriptFunctionCallback(const se::Value& function)
    : _function(function), _vmId(se::ScriptEngine::getInstance()->getVMId()) {
    _thisValue.setNull();
    _function.toObject()->root();
}

ScriptFunctionCallback::~ScriptFunctionCallback() {
    // A machine that is gone took its roots with it.
    if (isMachineAlive()) _function.toObject()->unroot();
}

bool ScriptFunctionCallback::isMachineAlive() const {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    // A valid engine is not enough: after a restart it is valid again but its id differs, and the
    // function belonged to the earlier machine.
    return engine->isValid() && engine->getVMId() == _vmId;
}

void ScriptFunctionCallback::call(const se::ValueArray& args) const {
    if (!isMachineAlive()) return;
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    // Keeps an exception left by earlier code from being mixed up with this call.
    engine->clearException();
    se::AutoHandleScope scope;
    // The kept value is null, so the function is called without a this object.
    se::Object* thisObject = _thisValue.isObject() ? _thisValue.toObject() : nullptr;
    if (!_function.toObject()->call(args, thisObject)) engine->clearException();
}

std::function<void(bool)> ScriptFunctionCallback::loadCallback(const se::Value& value) {
    std::shared_ptr<ScriptFunctionCallback> held = from(value);
    // Gives an empty std::function, which throws when called, so the receiver must test it first.
    if (held == nullptr) return nullptr;
    return [held](bool ready) {
        se::ValueArray args(1);
        boolean_to_seval(ready, &args[0]);
        held->call(args);
    };
}

std::function<void(int, const std::string&)> ScriptFunctionCallback::finishCallback(const se::Value& value) {
    std::shared_ptr<ScriptFunctionCallback> held = from(value);
    if (held == nullptr) return nullptr;
    // Script receives the audio id first and the file path second.
    return [held](int audioId, const std::string& filePath) {
        se::ValueArray args(2);
        int32_to_seval(audioId, &args[0]);
        std_string_to_seval(filePath, &args[1]);
        held->call(args);
    };
}

}  // namespace bindings
}  // namespace kite
