#include "bindings/jsb/manual/ScriptListener.h"

#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/CatchingCall.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace bindings {

std::shared_ptr<ScriptListener> ScriptListener::from(se::Object* owner, const se::Value& function) {
    if (owner == nullptr || !function.isObject() || !function.toObject()->isFunction()) return nullptr;
    return std::make_shared<ScriptListener>(owner, function.toObject());
}

ScriptListener::ScriptListener(se::Object* owner, se::Object* function)
    : _owner(owner), _function(function, true), _vmId(se::ScriptEngine::getInstance()->getVMId()) {
    owner->registerNativeRef(function);
}

ScriptListener::~ScriptListener() {
    if (isMachineAlive()) _owner.toObject()->unregisterNativeRef(_function.toObject());
}

bool ScriptListener::isMachineAlive() const {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    return engine->isValid() && engine->getVMId() == _vmId;
}

bool ScriptListener::call(const se::ValueArray& args, se::Value* result) const {
    if (!isMachineAlive()) return false;
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->clearException();
    se::AutoHandleScope scope;
    se::Object* self = _owner.isObject() ? _owner.toObject() : nullptr;
    // A listener may be called from inside a script call (a native method that raises an
    // event): what it throws is reported here and never reaches that script.
    if (se::callCatching(_function.toObject(), args, self, result)) return true;
    engine->clearException();
    if (result != nullptr) result->setUndefined();
    return false;
}

}  // namespace bindings
}  // namespace kite
