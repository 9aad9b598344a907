// The engine's DragonBones factory on the `dragonBones` object.
#include "bindings/dragonbones/auto/EngineConversions.h"
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"
#include "dragonbones/integration/KiteArmatureDisplay.h"
#include "dragonbones/integration/KiteFactory.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/TextureAtlasData.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using namespace dragonBones;

// The runtime instance has no script class: script gets undefined.
void getDragonBones(KiteFactory* self) { self->getDragonBones(); }
// The row defaults disposeData to true, as for the removal by name in BaseFactory.
void removeDragonBonesDataByUUID(KiteFactory* self, std::string uuid, bool disposeData) {
    self->removeDragonBonesDataByUUID(uuid, disposeData);
}
// The index is signed and passed on unchecked, so a negative or too large value is left to the
// factory to deal with.
TextureAtlasData* getTextureAtlasDataByIndex(KiteFactory* self, std::string name, int32_t index) {
    return self->getTextureAtlasDataByIndex(name, index);
}
// Shares its defaults with parseDragonBonesData: an empty name and a scale of 1.0 when script
// passes only the path.
DragonBonesData* parseDragonBonesDataByPath(KiteFactory* self, std::string path, std::string name, float scale) {
    return self->parseDragonBonesDataByPath(path, name, scale);
}
// The row answers with AsHeld, so script has to keep the display in a value; a newly made script
// object is not rooted by the pairing.
KiteArmatureDisplay* buildArmatureDisplay(KiteFactory* self, std::string armatureName, std::string dragonBonesName,
                                          std::string skinName, std::string textureAtlasName) {
    return self->buildArmatureDisplay(armatureName, dragonBonesName, skinName, textureAtlasName);
}
void removeTextureAtlasDataByIndex(KiteFactory* self, std::string name, int32_t index) {
    self->removeTextureAtlasDataByIndex(name, index);
}

// The script objects of the singleton and of the shared clock would outlive what they
// stand for: they are unbound first, so later calls through them are refused.
void destroyFactory() {
    // Without a singleton there is nothing to unpair, so getFactory is asked only after isInit has
    // confirmed one.
    if (KiteFactory::isInit()) {
        void* singleton = KiteFactory::getFactory();
        // Script can construct factories of its own, so the match is by address and leaves their
        // script objects paired. Retain is the form getInstance pairs the singleton with.
        kb::unpairObjectsOfClass<KiteFactory>(kb::Pairing::Retain, false,
                                             [singleton](void* native) { return native == singleton; });
    }
    // The clock is tested on its own, outside the check above. It is looked up as Root because
    // getClock answers with the module's default pairing, not with AsHeld.
    if (WorldClock* clock = KiteFactory::getSharedClock()) {
        kb::unpairObjectsOfClass<WorldClock>(kb::Pairing::Root, true,
                                            [clock](void* native) { return native == clock; });
    }
    // This has to come last, since the lookups above need the singleton and the clock still in
    // place. The class name in front is needed too: without it the function would call itself.
    KiteFactory::destroyFactory();
}

// The singleton is published as getInstance although the native function is getFactory. The static
// getClock answers with the shared clock, while the method of that name in BaseFactory asks the
// factory's own runtime instance. Both add and remove refuse null through Required.
constexpr auto kKiteFactory = kb::bindClass<DragonBonesModule, KiteFactory, BaseFactory>("KiteFactory",
                                                                                        kb::constructor<>,
                                                                                        kb::finalizer)
    .rows(kb::method("setTimeScale", &KiteFactory::setTimeScale),
          kb::method("getSoundEventManager", &KiteFactory::getSoundEventManager).result<kb::AsHeld>(),
          kb::method("render", &KiteFactory::render),
          kb::method("removeDragonBonesDataByUUID", "removeDragonBonesDataByUUID", &removeDragonBonesDataByUUID)
              .defaults<1>(true),
          kb::method("update", &KiteFactory::update),
          kb::method("remove", &KiteFactory::remove).args<kb::Required>(),
          kb::method("getTextureAtlasDataByIndex", "getTextureAtlasDataByIndex", &getTextureAtlasDataByIndex),
          kb::method("getDragonBones", "getDragonBones", &getDragonBones),
          kb::method("parseDragonBonesDataByPath", "parseDragonBonesDataByPath", &parseDragonBonesDataByPath)
              .defaults<1>("", 1.0f),
          kb::method("add", &KiteFactory::add).args<kb::Required>(),
          kb::method("buildArmatureDisplay", "buildArmatureDisplay", &buildArmatureDisplay)
              .defaults<1>("", "", "")
              .result<kb::AsHeld>(),
          kb::method("stopSchedule", &KiteFactory::stopSchedule),
          kb::method("removeTextureAtlasDataByIndex", "removeTextureAtlasDataByIndex",
                     &removeTextureAtlasDataByIndex),
          kb::method("getTimeScale", &KiteFactory::getTimeScale),
          kb::staticFunction("isInit", &KiteFactory::isInit),
          kb::staticFunction("destroyFactory", "destroyFactory", &destroyFactory),
          kb::staticFunction("getClock", &KiteFactory::getSharedClock),
          kb::staticFunction("getInstance", "getFactory", &KiteFactory::getFactory).result<kb::AsHeld>());

}  // namespace

// Passes the constexpr table as a template argument and hands the result back to the caller.
bool js_register_dragonbones_KiteFactory(se::Object* ns) { return kb::registerClass<kKiteFactory>(ns); }
