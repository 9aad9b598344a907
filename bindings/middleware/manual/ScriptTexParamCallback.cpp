/*
 * Passes the five numbers of a middleware texture's parameter callback on to a script function.
 * `setTexParamCallbackFromScript` ties the function to the texture's script object and stores the
 * wrapper in the texture; each later invocation converts the numbers and calls the function with
 * that object as `this`.
 */
#include "bindings/middleware/manual/ScriptTexParamCallback.h"

#include "bindings/core/ScriptConversions.h"
#include "middleware/Texture2D.h"
#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace bindings {

ScriptTexParamCallback::ScriptTexParamCallback(se::Object* texture, se::Object* function)
    : _held(std::make_shared<const Held>(Held{se::Value(texture), se::Value(function, true)})) {}

void ScriptTexParamCallback::operator()(int32_t index, uint32_t minFilter, uint32_t magFilter, uint32_t wrapS,
                                        uint32_t wrapT) const {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->clearException();
    // After the machine went, the function's handle is released and the call below says so.
    std::unique_ptr<se::AutoHandleScope> scope;
    if (engine->isValid()) scope = std::make_unique<se::AutoHandleScope>();
    // Sized up front because each conversion writes through a pointer to its slot. The index is
    // signed and the other four values are unsigned, so the converters differ.
    se::ValueArray args(5);
    int32_to_seval(index, &args[0]);
    uint32_to_seval(minFilter, &args[1]);
    uint32_to_seval(magFilter, &args[2]);
    uint32_to_seval(wrapS, &args[3]);
    uint32_to_seval(wrapT, &args[4]);
    se::Value result;
    // A refused or throwing call ends here, with the exception cleared, so the texture code that
    // invoked the callback sees nothing of it.
    if (!_held->function.toObject()->call(args, _held->texture.toObject(), &result)) engine->clearException();
}

void setTexParamCallbackFromScript(middleware::Texture2D* texture, const se::Value& function) {
    se::Object* owner = se::Object::getObjectWithPtr(texture);
    // Points into the callback the texture holds now, so it is used before `setTexParamCallback`
    // replaces that callback. Null means the present one is empty or not made from script.
    const auto* replaced = texture->getTexParamCallback().target<ScriptTexParamCallback>();
    if (replaced != nullptr && owner != nullptr) owner->unregisterNativeRef(replaced->function());
    // Left empty when the value is no function or the texture has no script object; setting it
    // then clears the texture's callback.
    middleware::Texture2D::TexParamCallback callback;
    se::Object* callable = function.isObject() && function.toObject()->isFunction() ? function.toObject() : nullptr;
    if (callable != nullptr && owner != nullptr) {
        owner->registerNativeRef(callable);
        callback = ScriptTexParamCallback(owner, callable);
    }
    texture->setTexParamCallback(callback);
    // Gives back the reference taken by `getObjectWithPtr`.
    if (owner != nullptr) owner->decRef();
}

}  // namespace bindings
}  // namespace kite
