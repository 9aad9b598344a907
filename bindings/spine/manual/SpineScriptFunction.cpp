/*
 * Ties a script function to the script object of a native owner and calls it later with that owner
 * as receiver. The constructor registers the native reference and the destructor removes it, and
 * both the destructor and call() first ask canReachScript whether the handles may still be
 * touched.
 */
#include "bindings/spine/manual/SpineScriptFunction.h"

#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/CatchingCall.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace bindings {

std::shared_ptr<const SpineScriptFunction> SpineScriptFunction::tie(void* native, const se::Value& function) {
    if (native == nullptr || !function.isObject() || !function.toObject()->isFunction()) return nullptr;
    se::Object* owner = se::Object::getObjectWithPtr(native);
    if (owner == nullptr) return nullptr;
    auto tied = std::make_shared<const SpineScriptFunction>(owner, function.toObject());
    // Gives back the reference the lookup took, and only after the constructor has stored the
    // owner in its own value.
    owner->decRef();
    return tied;
}

SpineScriptFunction::SpineScriptFunction(se::Object* owner, se::Object* function)
    : _owner(owner), _function(function), _vmId(se::ScriptEngine::getInstance()->getVMId()) {
    owner->registerNativeRef(function);
}

SpineScriptFunction::~SpineScriptFunction() {
    // A finalized owner takes its native references with it.
    if (canReachScript()) _owner.toObject()->unregisterNativeRef(_function.toObject());
}

bool SpineScriptFunction::canReachScript() const {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    // A restarted engine is valid again but has another VM id, so handles from the earlier VM are
    // left alone.
    return engine->isValid() && engine->getVMId() == _vmId && !engine->isGarbageCollecting() &&
           !engine->isInCleanup() && !_owner.toObject()->isHandleReleased() &&
           !_function.toObject()->isHandleReleased();
}

void SpineScriptFunction::call(const se::ValueArray& args) const {
    if (!canReachScript()) return;
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->clearException();
    se::AutoHandleScope scope;
    if (!se::callCatching(_function.toObject(), args, _owner.toObject())) engine->clearException();
}

}  // namespace bindings
}  // namespace kite
