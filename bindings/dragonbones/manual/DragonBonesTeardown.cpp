#include "bindings/dragonbones/manual/DragonBonesTeardown.h"

#include <cstdio>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "bindings/dragonbones/manual/DragonBonesViews.h"
#include "bindings/dragonbones/manual/RecycleHook.h"
#include "dragonbones/runtime/core/BaseObject.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace bindings {

namespace {

FactoryLifetime& factoryLifetime() {
    static FactoryLifetime lifetime;
    return lifetime;
}

}  // namespace

void DragonBonesTeardown::setFactoryLifetime(const FactoryLifetime& lifetime) { factoryLifetime() = lifetime; }

bool DragonBonesTeardown::hasFactoryLifetime() { return factoryLifetime().exists != nullptr; }

void DragonBonesTeardown::addAfterCleanupHook() { se::ScriptEngine::getInstance()->addAfterCleanupHook(&run); }

void DragonBonesTeardown::run() {
    // The machine's script objects are gone; no view of them may be unpaired later.
    DragonBonesViews::forgetAll();
    const FactoryLifetime& factory = factoryLifetime();
    if (factory.exists == nullptr || !factory.exists()) return;
    dragonBones::BaseObject::setPoolCheck(false);
    if (factory.stopSchedule != nullptr) factory.stopSchedule();
    const std::vector<dragonBones::BaseObject*> live = dragonBones::BaseObject::getAllObjects();
    printf("Starting to cleanup dragonbones object, count: %d\n", static_cast<int>(live.size()));
    fflush(stdout);
    // Returning an armature returns its parts, which may come later in the copy (and may
    // be deleted by then): the hook keeps count of what is still live.
    static std::unordered_set<dragonBones::BaseObject*>* stillLive = nullptr;
    std::unordered_set<dragonBones::BaseObject*> liveSet(live.begin(), live.end());
    stillLive = &liveSet;
    dragonBones::BaseObject::setObjectRecycleOrDestroyCallback(
        [](dragonBones::BaseObject* object, dragonBones::BaseObject::RecycleKind kind) {
            stillLive->erase(object);
            RecycleHook::onRecycle(object, kind);
        });
    // First what the runtime keeps for its next advance: it would otherwise return those
    // objects again when it is destroyed below, after the pools have deleted them.
    if (factory.returnPending != nullptr) factory.returnPending();
    for (dragonBones::BaseObject* object : live) {
        if (liveSet.count(object) != 0) object->returnToPool();
    }
    RecycleHook::install();
    stillLive = nullptr;
    dragonBones::BaseObject::clearPool(0);
    if (factory.destroy != nullptr) factory.destroy();
    dragonBones::BaseObject::setPoolCheck(true);
    const std::vector<dragonBones::BaseObject*>& remained = dragonBones::BaseObject::getAllObjects();
    printf("After cleanup, dragonbones object remained count: %d\n", static_cast<int>(remained.size()));
    fflush(stdout);
    for (dragonBones::BaseObject* object : remained) {
        printf("Leak dragonbones object: %s, %p\n", typeid(*object).name(), static_cast<void*>(object));
        fflush(stdout);
    }
    dragonBones::BaseObject::forgetLiveObjects();
}

}  // namespace bindings
}  // namespace kite
