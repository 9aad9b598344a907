#include "bindings/dragonbones/manual/RecycleHook.h"

#include "bindings/dragonbones/manual/DragonBonesViews.h"
#include "bindings/dragonbones/manual/ReplacedTextures.h"
#include "scripting/jswrapper/AutoHandleScope.h"
#include "scripting/jswrapper/CleanupTask.h"
#include "scripting/jswrapper/CtorCreatedNativePtrMap.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace bindings {

namespace {

// Also during the engine's cleanup: it takes every pairing out of the map before it
// finalizes it, so one a finalizer unpairs here is no longer the cleanup's to give back.
void releaseScriptObject(se::Object* object) {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    if (!engine->isValid()) return;
    se::AutoHandleScope scope;
    engine->clearException();
    object->clearPrivateData(false);
    object->unroot();
    object->decRef();
}

}  // namespace

void RecycleHook::install() { dragonBones::BaseObject::setObjectRecycleOrDestroyCallback(&RecycleHook::onRecycle); }

void RecycleHook::onRecycle(dragonBones::BaseObject* object, dragonBones::BaseObject::RecycleKind) {
    // The pool owns the object now (or nobody does): no finalizer may delete it.
    se::CtorCreatedNativePtrMap::erase(object);
    DragonBonesViews::releaseViewsOf(object);
    ReplacedTextures::releaseFor(object);
    unpairScriptObjectOf(object);
}

void RecycleHook::unpairScriptObjectOf(void* native) {
    auto found = se::NativePtrToSeObjectMap::find(native);
    if (found == se::NativePtrToSeObjectMap::end()) return;
    se::Object* object = found->second;
    // The engine is collecting this very script object: its finalization unpairs it.
    if (object->isHandleReleased()) return;
    se::NativePtrToSeObjectMap::erase(found);
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    // A collection's finalizer may not touch script objects; the engine's cleanup, which
    // runs the finalizers itself, may.
    if (engine->isGarbageCollecting() && !engine->isInCleanup()) {
        se::CleanupTask::deferToPoolClear([object] { releaseScriptObject(object); });
        return;
    }
    releaseScriptObject(object);
}

}  // namespace bindings
}  // namespace kite
