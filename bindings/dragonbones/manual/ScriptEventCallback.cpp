#include "bindings/dragonbones/manual/ScriptEventCallback.h"

#include "bindings/core/NativeObjects.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace bindings {

ScriptEventCallback::Callback ScriptEventCallback::from(void* display, const se::Value& argument) {
    se::Object* function = argument.isObject() && argument.toObject()->isFunction() ? argument.toObject() : nullptr;
    if (function == nullptr) return nullptr;
    se::Object* owner = se::Object::getObjectWithPtr(display);
    if (owner == nullptr) return nullptr;
    owner->registerNativeRef(function);
    Callback callback = ScriptEventCallback(owner, function);
    owner->decRef();
    return callback;
}

ScriptEventCallback::ScriptEventCallback(se::Object* display, se::Object* function)
    : _held(std::make_shared<const Held>(Held{se::Value(display), se::Value(function, true)})) {}

void ScriptEventCallback::operator()(dragonBones::EventObject* event) const {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->clearException();
    // After the machine went, the function's handle is released and the call below says so.
    std::unique_ptr<se::AutoHandleScope> scope;
    if (engine->isValid()) scope = std::make_unique<se::AutoHandleScope>();
    se::ValueArray args(1);
    if (!nativeToScriptObject(event, &args[0], Pairing::Root)) args[0].setNull();
    se::Object* self = _held->display.isObject() ? _held->display.toObject() : nullptr;
    se::Value result;
    // A throw is reported by the call; the runtime goes on with its next event.
    if (!_held->function.toObject()->call(args, self, &result)) engine->clearException();
}

}  // namespace bindings
}  // namespace kite
