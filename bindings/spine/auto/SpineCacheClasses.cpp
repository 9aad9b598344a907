// The cache animation, the data and cache managers, the attach utilities and the vertex
// effect delegate: the engine-side Spine classes script constructs or fetches.
#include <string>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/WrapperSite.h"
#include "bindings/spine/auto/SpineClassRegistrations.h"
#include "bindings/spine/manual/SpineConversions.h"
#include "bindings/spine/manual/SpineEngineConversions.h"
#include "bindings/spine/manual/SpineModule.h"
#include "bindings/spine/manual/SpineScriptFunction.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/scene/NodeProxy.h"
#include "spine/integration/AttachUtilBase.h"
#include "spine/integration/CacheModeAttachUtil.h"
#include "spine/integration/RealTimeAttachUtil.h"
#include "spine/integration/SkeletonCache.h"
#include "spine/integration/SkeletonCacheAnimation.h"
#include "spine/integration/SkeletonCacheMgr.h"
#include "spine/integration/SkeletonDataMgr.h"
#include "spine/integration/VertexEffectDelegate.h"
#include "spine/runtime/Animation.h"
#include "spine/runtime/Attachment.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/JitterVertexEffect.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SwirlVertexEffect.h"
#include "spine/runtime/VertexEffect.h"

namespace {

namespace kb = kite::bindings;
using kb::SpineModule;
using namespace spine;

// ---- SkeletonCacheAnimation ----

constexpr size_t kCacheAnimationArguments = 2;

// Builds the native side of a script `new SkeletonCacheAnimation(uuid, isShare)`. The script
// object under construction sits in the call state, so the animation is created first and then
// attached to it. A false return means no native was attached.
bool makeCacheAnimation(se::State& s, const kb::WrapperSite& site) {
    const se::ValueArray& args = s.args();
    // Guards the reads of args[0] and args[1] below. One argument is reported as 1 against the
    // expected 2 and the call ends here; with three, the first two are used and the third is never
    // looked at.
    if (args.size() < kCacheAnimationArguments) {
        site.reportWrongCount(args.size(), kCacheAnimationArguments);
        return false;
    }
    std::string uuid;
    bool isShare = false;
    seval_to_std_string(args[0], &uuid);
    seval_to_boolean(args[1], &isShare);
    // The nothrow form returns null when memory runs out instead of throwing, which is why the
    // next line tests the pointer before anything uses it.
    auto* animation = new (std::nothrow) SkeletonCacheAnimation(uuid, isShare);
    if (animation == nullptr) return false;
    // Comes last, once the animation is known to exist. From here the script object stands for it,
    // and the class table pairs this constructor with a finalizer.
    se::adoptConstructedNative(s, animation);
    return true;
}

// One body serves the start, end and complete listeners. Set is a member pointer fixed at compile
// time, so each table row gets its own instantiation that ends in a different setter, and a change
// here changes all three.
template <void (SkeletonCacheAnimation::*Set)(const SkeletonCacheAnimation::AnimationListener&)>
void setNameListener(SkeletonCacheAnimation* animation, const se::Value& function) {
    // The function is tied to the animation, and a null result means there is nothing to call. The
    // lambda below copies this pointer, so the listener keeps its own hold on the tied function
    // after this call returns.
    kb::SpineScriptFunctionPtr tied = kb::SpineScriptFunction::tie(animation, function);
    // Starts empty and is handed to the setter in either case. A script value that ties to no
    // function therefore still reaches the animation, as an empty listener, instead of being
    // skipped.
    SkeletonCacheAnimation::AnimationListener listener;
    if (tied != nullptr) {
        // Runs whenever the animation fires the listener, not now. The argument array is built
        // afresh on each call and carries one value, the name converted to a script string.
        listener = [tied](const std::string& name) {
            se::ValueArray args(1);
            std_string_to_seval(name, &args[0]);
            tied->call(args);
        };
    }
    (animation->*Set)(listener);
}

// The attach util a cache animation follows must read cached frames.
void setCacheAttachUtil(SkeletonCacheAnimation* animation, CacheModeAttachUtil* util) {
    // The restriction lies in the signature: the table binds this wrapper and not the member, so
    // the declared argument type is CacheModeAttachUtil. Binding the member directly would put its
    // own, possibly wider, parameter type in its place.
    animation->setAttachUtil(util);
}

// Passes the slot name and the attachment name on in that order and returns the animation's own
// bool, so script sees whether the native call reported success.
bool setCacheAttachment(SkeletonCacheAnimation* animation, const std::string& slotName,
                        const std::string& attachmentName) {
    return animation->setAttachment(slotName, attachmentName);
}

// Declared void, so the script call yields no value. It is the single form behind the "setSkin"
// row, taking the skin by name.
void setCacheSkin(SkeletonCacheAnimation* animation, const std::string& skinName) { animation->setSkin(skinName); }

// Most rows bind a member directly. The exceptions go through the wrappers above: the three
// listener setters, which need the raw script function, and setAttachUtil, setAttachment and
// setSkin. In addAnimation, defaults<2> keeps the first two arguments required and fills the one
// after them with 0.0f, so two arguments act like the same two followed by 0.
constexpr auto kSkeletonCacheAnimation =
    kb::bindClass<SpineModule, SkeletonCacheAnimation>("SkeletonCacheAnimation",
                                                       kb::constructedBy<&makeCacheAnimation>, kb::finalizer)
        .rows(kb::method("setUseTint", &SkeletonCacheAnimation::setUseTint),
              kb::method("setTimeScale", &SkeletonCacheAnimation::setTimeScale),
              kb::method("findAnimation", &SkeletonCacheAnimation::findAnimation),
              kb::method("setAttachUtil", "setAttachUtil", &setCacheAttachUtil),
              kb::method("paused", &SkeletonCacheAnimation::paused),
              kb::overloads("setAttachment", "setAttachment").of(kb::form(&setCacheAttachment)),
              kb::method("setAnimation", &SkeletonCacheAnimation::setAnimation),
              kb::method("setBonesToSetupPose", &SkeletonCacheAnimation::setBonesToSetupPose),
              kb::method("onEnable", &SkeletonCacheAnimation::onEnable),
              kb::method("setStartListener", "setStartListener",
                         &setNameListener<&SkeletonCacheAnimation::setStartListener>),
              kb::method("setEffect", &SkeletonCacheAnimation::setEffect),
              kb::method("isOpacityModifyRGB", &SkeletonCacheAnimation::isOpacityModifyRGB),
              kb::method("setToSetupPose", &SkeletonCacheAnimation::setToSetupPose),
              kb::method("setOpacityModifyRGB", &SkeletonCacheAnimation::setOpacityModifyRGB),
              kb::method("setSlotsToSetupPose", &SkeletonCacheAnimation::setSlotsToSetupPose),
              kb::method("setEndListener", "setEndListener", &setNameListener<&SkeletonCacheAnimation::setEndListener>),
              kb::method("beginSchedule", &SkeletonCacheAnimation::beginSchedule),
              kb::method("updateAllAnimationCache", &SkeletonCacheAnimation::updateAllAnimationCache),
              kb::method("addAnimation", &SkeletonCacheAnimation::addAnimation).defaults<2>(0.0f),
              kb::method("update", &SkeletonCacheAnimation::update),
              kb::method("getAttachment", &SkeletonCacheAnimation::getAttachment),
              kb::method("setCompleteListener", "setCompleteListener",
                         &setNameListener<&SkeletonCacheAnimation::setCompleteListener>),
              kb::method("updateAnimationCache", &SkeletonCacheAnimation::updateAnimationCache),
              kb::method("getTimeScale", &SkeletonCacheAnimation::getTimeScale),
              kb::method("findBone", &SkeletonCacheAnimation::findBone),
              kb::method("onDisable", &SkeletonCacheAnimation::onDisable),
              kb::method("setColor", &SkeletonCacheAnimation::setColor).args<kb::AsColor4B>(),
              kb::method("bindNodeProxy", &SkeletonCacheAnimation::bindNodeProxy),
              kb::method("setBatchEnabled", &SkeletonCacheAnimation::setBatchEnabled),
              kb::overloads("setSkin", "setSkin").of(kb::form(&setCacheSkin)),
              kb::method("findSlot", &SkeletonCacheAnimation::findSlot),
              kb::method("getSkeleton", &SkeletonCacheAnimation::getSkeleton),
              kb::method("stopSchedule", &SkeletonCacheAnimation::stopSchedule));

// ---- managers ----

void setDestroyCallback(SkeletonDataMgr* manager, const se::Value& function) {
    // Same scheme as the animation listeners, with the manager as the object the function is tied
    // to. A null result leaves the callback below empty.
    kb::SpineScriptFunctionPtr tied = kb::SpineScriptFunction::tie(manager, function);
    SkeletonDataMgr::DestroyCallback callback;
    if (tied != nullptr) {
        // Holds the tied function by value and passes script a single argument, the texture index
        // as a 32-bit integer. Each index the manager reports makes a separate script call.
        callback = [tied](int textureIndex) {
            se::ValueArray args(1);
            int32_to_seval(textureIndex, &args[0]);
            tied->call(args);
        };
    }
    // Runs even when nothing was tied, so script can hand the manager an empty callback by passing
    // a value that is not tied to a function.
    manager->setDestroyCallback(callback);
}

// Script can get a manager in two ways, by constructing one or through getInstance. A callback set
// on a constructed manager belongs to that object, so code that wants the shared one has to go
// through getInstance.
constexpr auto kSkeletonDataMgr =
    kb::bindClass<SpineModule, SkeletonDataMgr>("SkeletonDataMgr", kb::constructor<>, kb::finalizer)
        .rows(kb::method("setDestroyCallback", "setDestroyCallback", &setDestroyCallback),
              kb::staticFunction("getInstance", &SkeletonDataMgr::getInstance).result<kb::AsHeldObject>());

// Script objects of the deleted manager stop standing for it; a new one pairs anew.
void destroyCacheManager() {
    // Only the process-wide manager ever has script objects (the class has no constructor).
    kb::unpairObjectsOfClass<SkeletonCacheMgr>(kb::Pairing::Retain, false, [](void*) { return true; });
    // Has to follow the unpairing. In the opposite order, script objects would still be paired
    // with a manager whose memory is already gone. The predicate above accepts each object it is
    // given, which is right only while the class has a single native instance.
    SkeletonCacheMgr::destroyInstance();
}

// With no constructor, getInstance is the one row that hands out a manager. destroyInstance is
// bound to the wrapper above and not to the native static, so script cannot delete the manager
// without the unpairing. buildSkeletonCache returns its result as an unbound native, and the class
// lists in the registration header name no SkeletonCache.
constexpr auto kSkeletonCacheMgr =
    kb::bindClass<SpineModule, SkeletonCacheMgr>("SkeletonCacheMgr", kb::noConstructor, kb::finalizer)
        .rows(kb::method("removeSkeletonCache", &SkeletonCacheMgr::removeSkeletonCache),
              kb::method("buildSkeletonCache", &SkeletonCacheMgr::buildSkeletonCache).result<kb::AsUnboundNative>(),
              kb::staticFunction("destroyInstance", "destroyInstance", &destroyCacheManager),
              kb::staticFunction("getInstance", &SkeletonCacheMgr::getInstance).result<kb::AsHeldObject>());

// ---- attach utilities ----

constexpr auto kAttachUtilBase =
    kb::bindClass<SpineModule, AttachUtilBase>("AttachUtilBase", kb::noConstructor, kb::noFinalizer)
        .rows(kb::method("associateAttachedNode", &AttachUtilBase::associateAttachedNode));

// Adds no rows of its own: associateAttachedNode comes from the AttachUtilBase prototype. Unlike
// that base, this class can be constructed from script and has a finalizer.
constexpr auto kRealTimeAttachUtil =
    kb::bindClass<SpineModule, RealTimeAttachUtil, AttachUtilBase>("RealTimeAttachUtil", kb::constructor<>,
                                                                  kb::finalizer)
        .rows();

// Shaped like the real-time util, but this is the type setCacheAttachUtil asks for. The two are
// siblings under AttachUtilBase, so one cannot stand in where the other is required.
constexpr auto kCacheModeAttachUtil =
    kb::bindClass<SpineModule, CacheModeAttachUtil, AttachUtilBase>("CacheModeAttachUtil", kb::constructor<>,
                                                                    kb::finalizer)
        .rows();

// ---- vertex effect delegate ----

constexpr auto kVertexEffectDelegate =
    kb::bindClass<SpineModule, VertexEffectDelegate>("VertexEffectDelegate", kb::constructor<>, kb::finalizer)
        .rows(kb::method("getEffectType", &VertexEffectDelegate::getEffectType),
              kb::method("initSwirlWithPowOut", &VertexEffectDelegate::initSwirlWithPowOut),
              kb::method("initSwirlWithPow", &VertexEffectDelegate::initSwirlWithPow),
              kb::method("initJitter", &VertexEffectDelegate::initJitter),
              kb::method("getSwirlVertexEffect", &VertexEffectDelegate::getSwirlVertexEffect),
              kb::method("getVertexEffect", &VertexEffectDelegate::getVertexEffect),
              kb::method("getJitterVertexEffect", &VertexEffectDelegate::getJitterVertexEffect),
              kb::method("clear", &VertexEffectDelegate::clear));

}  // namespace

// The name has to match the declaration that the class-list macro generates: "registerSpine", the
// listed name, then "Class". Renaming one side alone leaves the declared function without a
// definition.
bool registerSpineSkeletonCacheAnimationClass(se::Object* ns) { return kb::registerClass<kSkeletonCacheAnimation>(ns); }
bool registerSpineSkeletonDataMgrClass(se::Object* ns) { return kb::registerClass<kSkeletonDataMgr>(ns); }
bool registerSpineSkeletonCacheMgrClass(se::Object* ns) { return kb::registerClass<kSkeletonCacheMgr>(ns); }
// Has to run before the two attach util registrations below, since both name AttachUtilBase as
// their parent and read the prototype that this call leaves behind.
bool registerSpineAttachUtilBaseClass(se::Object* ns) { return kb::registerClass<kAttachUtilBase>(ns); }
bool registerSpineRealTimeAttachUtilClass(se::Object* ns) { return kb::registerClass<kRealTimeAttachUtil>(ns); }
bool registerSpineCacheModeAttachUtilClass(se::Object* ns) { return kb::registerClass<kCacheModeAttachUtil>(ns); }
// Has no parent, so it can run at any point relative to the other registrations in this group.
bool registerSpineVertexEffectDelegateClass(se::Object* ns) { return kb::registerClass<kVertexEffectDelegate>(ns); }
