// The frame-cache displays, their manager and the attach utilities on the `dragonBones`
// object.
#include <new>

#include "bindings/core/WrapperSite.h"
#include "bindings/dragonbones/auto/EngineConversions.h"
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"
#include "bindings/dragonbones/manual/ScriptEventCallback.h"
#include "dragonbones/integration/ArmatureCacheMgr.h"
#include "dragonbones/integration/AttachUtilBase.h"
#include "dragonbones/integration/CacheModeAttachUtil.h"
#include "dragonbones/integration/KiteArmatureCacheDisplay.h"
#include "dragonbones/integration/RealTimeAttachUtil.h"
#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/scene/NodeProxy.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using kb::ScriptEventCallback;
using namespace dragonBones;

// The two utilities below name this class as their base and add no rows, so associateAttachedNode
// is bound in this one place. The base itself cannot be created from script.
constexpr auto kAttachUtilBase = kb::bindClass<DragonBonesModule, AttachUtilBase>("AttachUtilBase",
                                                                                 kb::noConstructor, kb::noFinalizer)
    .rows(kb::method("associateAttachedNode", &AttachUtilBase::associateAttachedNode));

// The empty rows() is intended: the class adds a constructor without arguments and a finalizer to
// what the base offers.
constexpr auto kRealTimeAttachUtil = kb::bindClass<DragonBonesModule, RealTimeAttachUtil, AttachUtilBase>(
    "RealTimeAttachUtil", kb::constructor<>, kb::finalizer)
    .rows();

// Differs from the real-time utility only in its native type and name, yet needs its own table
// because a table describes exactly one class.
constexpr auto kCacheModeAttachUtil = kb::bindClass<DragonBonesModule, CacheModeAttachUtil, AttachUtilBase>(
    "CacheModeAttachUtil", kb::constructor<>, kb::finalizer)
    .rows();

// The cache has no script class: script gets undefined, the cache is built all the same.
void buildArmatureCache(ArmatureCacheMgr* self, std::string armatureName, std::string armatureKey,
                        std::string atlasName) {
    // The result is dropped here, which lets the wrapper return void and keeps the cache type out
    // of the binding.
    self->buildArmatureCache(armatureName, armatureKey, atlasName);
}
// Takes the same key that buildArmatureCache receives as its second argument, not the armature
// name.
void removeArmatureCache(ArmatureCacheMgr* self, std::string armatureKey) { self->removeArmatureCache(armatureKey); }
// Script objects of the manager would outlive it: they are unbound first, so later calls
// through them are refused.
void destroyInstance() {
    // The predicate accepts every pointer it is given, so no manager object is picked out and
    // spared. This has to run before the next line: once the instance is destroyed, a script
    // object still paired with it would hold a dangling pointer.
    kb::unpairObjectsOfClass<ArmatureCacheMgr>(kb::Pairing::Retain, false, [](void*) { return true; });
    ArmatureCacheMgr::destroyInstance();
}

// There is no constructor: script obtains the manager from the static getInstance, whose result is
// converted with kb::AsHeld. The class still has a finalizer, so keep the two settings together
// when changing how the instance is handed out.
constexpr auto kArmatureCacheMgr = kb::bindClass<DragonBonesModule, ArmatureCacheMgr>("ArmatureCacheMgr",
                                                                                     kb::noConstructor,
                                                                                     kb::finalizer)
    .rows(kb::method("removeArmatureCache", "removeArmatureCache", &removeArmatureCache),
          kb::method("buildArmatureCache", "buildArmatureCache", &buildArmatureCache),
          kb::staticFunction("destroyInstance", "destroyInstance", &destroyInstance),
          kb::staticFunction("getInstance", &ArmatureCacheMgr::getInstance).result<kb::AsHeld>());

// new KiteArmatureCacheDisplay(armatureName, armatureKey, atlasName, isShare); arguments
// past the fourth go only to "_ctor".
bool constructCacheDisplay(se::State& s, const kb::WrapperSite& site) {
    // Works on the raw call state instead of typed parameters, because the number of arguments may
    // exceed what the native constructor takes.
    const se::ValueArray& args = s.args();
    // Too few arguments end the call before anything is allocated. With two arguments the report
    // carries 2 as the count found and 4 as the count expected; with six, the test passes and the
    // last two are not read here.
    if (args.size() < 4) {
        site.reportWrongCount(args.size(), 4);
        return false;
    }
    // The strings start empty and isShare starts false, so the native constructor is never given
    // an uninitialised value.
    std::string armatureName;
    std::string armatureKey;
    std::string atlasName;
    bool isShare = false;
    seval_to_std_string(args[0], &armatureName);
    seval_to_std_string(args[1], &armatureKey);
    seval_to_std_string(args[2], &atlasName);
    seval_to_boolean(args[3], &isShare);
    // With std::nothrow a failed allocation gives null instead of throwing std::bad_alloc, which
    // is why the pointer is tested before it is adopted.
    auto* display = new (std::nothrow) KiteArmatureCacheDisplay(armatureName, armatureKey, atlasName, isShare);
    // Ties the new display to the script object under construction. Nothing in this function
    // deletes it; cleanup is left to the finalizer named in the class table.
    if (display != nullptr) se::adoptConstructedNative(s, display);
    return true;
}

void addDBEventListener(KiteArmatureCacheDisplay* self, std::string type) { self->addDBEventListener(type); }
void removeDBEventListener(KiteArmatureCacheDisplay* self, std::string type) { self->removeDBEventListener(type); }
// The event is passed on as a pointer and stays the caller's object; only the type string is
// copied on the way in.
void dispatchDBEvent(KiteArmatureCacheDisplay* self, std::string type, EventObject* event) {
    self->dispatchDBEvent(type, event);
}
// The argument order is name, then play count. The row has no defaults, unlike the play row of
// Animation, so no fallback count is supplied here.
void playAnimation(KiteArmatureCacheDisplay* self, std::string name, int32_t playTimes) {
    self->playAnimation(name, playTimes);
}
void updateAnimationCache(KiteArmatureCacheDisplay* self, std::string name) { self->updateAnimationCache(name); }
// The script value is not stored directly. ScriptEventCallback::from wraps it together with the
// display it is meant for, and the display receives the wrapped callback.
void setDBEventCallback(KiteArmatureCacheDisplay* self, se::Value callback) {
    self->setDBEventCallback(ScriptEventCallback::from(self, callback));
}
// Returns the native animation pointer, which the binding turns into a script object; the display
// is not copied or changed.
Animation* getAnimation(KiteArmatureCacheDisplay* self) { return self->getAnimation(); }
Armature* getArmature(KiteArmatureCacheDisplay* self) { return self->getArmature(); }
// Gives the binding a plain function with one float parameter; the elapsed time is passed on
// without scaling.
void update(KiteArmatureCacheDisplay* self, float dt) { self->update(dt); }
void render(KiteArmatureCacheDisplay* self, float dt) { self->render(dt); }

// Creation goes through constructCacheDisplay and destruction through the finalizer. In the
// getArmature row the two names differ, "armature" and "getArmature", while the other two-name
// rows repeat one name; do not make them equal, or script that relies on the difference breaks.
constexpr auto kKiteArmatureCacheDisplay = kb::bindClass<DragonBonesModule, KiteArmatureCacheDisplay>(
    "KiteArmatureCacheDisplay", kb::constructedBy<&constructCacheDisplay>, kb::finalizer)
    .rows(kb::method("setTimeScale", &KiteArmatureCacheDisplay::setTimeScale),
          kb::method("render", "render", &render),
          kb::method("addDBEventListener", "addDBEventListener", &addDBEventListener),
          kb::method("setAttachUtil", &KiteArmatureCacheDisplay::setAttachUtil),
          kb::method("removeDBEventListener", "removeDBEventListener", &removeDBEventListener),
          kb::method("onEnable", &KiteArmatureCacheDisplay::onEnable),
          kb::method("setEffect", &KiteArmatureCacheDisplay::setEffect),
          kb::method("dispose", &KiteArmatureCacheDisplay::dispose),
          kb::method("setOpacityModifyRGB", &KiteArmatureCacheDisplay::setOpacityModifyRGB),
          kb::method("dispatchDBEvent", "dispatchDBEvent", &dispatchDBEvent),
          kb::method("beginSchedule", &KiteArmatureCacheDisplay::beginSchedule),
          kb::method("updateAllAnimationCache", &KiteArmatureCacheDisplay::updateAllAnimationCache),
          kb::method("update", "update", &update),
          kb::method("playAnimation", "playAnimation", &playAnimation),
          kb::method("setDBEventCallback", "setDBEventCallback", &setDBEventCallback),
          kb::method("updateAnimationCache", "updateAnimationCache", &updateAnimationCache),
          kb::method("getTimeScale", &KiteArmatureCacheDisplay::getTimeScale),
          kb::method("getAnimation", "getAnimation", &getAnimation),
          kb::method("onDisable", &KiteArmatureCacheDisplay::onDisable),
          kb::method("setColor", &KiteArmatureCacheDisplay::setColor),
          kb::method("bindNodeProxy", &KiteArmatureCacheDisplay::bindNodeProxy),
          kb::method("setBatchEnabled", &KiteArmatureCacheDisplay::setBatchEnabled),
          kb::method("armature", "getArmature", &getArmature),
          kb::method("stopSchedule", &KiteArmatureCacheDisplay::stopSchedule));

}  // namespace

// Each function here registers a single class on the given object and returns the outcome, so the
// caller decides the order and what to do on failure.
bool js_register_dragonbones_AttachUtilBase(se::Object* ns) { return kb::registerClass<kAttachUtilBase>(ns); }
bool js_register_dragonbones_RealTimeAttachUtil(se::Object* ns) { return kb::registerClass<kRealTimeAttachUtil>(ns); }
bool js_register_dragonbones_CacheModeAttachUtil(se::Object* ns) {
    return kb::registerClass<kCacheModeAttachUtil>(ns);
}
bool js_register_dragonbones_ArmatureCacheMgr(se::Object* ns) { return kb::registerClass<kArmatureCacheMgr>(ns); }
bool js_register_dragonbones_KiteArmatureCacheDisplay(se::Object* ns) {
    return kb::registerClass<kKiteArmatureCacheDisplay>(ns);
}
