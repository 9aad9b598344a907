// The skeleton renderer (script name "Skeleton", later taken over by the runtime's
// skeleton) and the skeleton animation that extends it with tracks and listeners.
#include <string>

#include "bindings/core/ClassBinding.h"
#include "bindings/jsb/manual/LabelRendererArguments.h"
#include "bindings/spine/auto/SpineClassRegistrations.h"
#include "bindings/spine/manual/SpineConversions.h"
#include "bindings/spine/manual/SpineEngineConversions.h"
#include "bindings/spine/manual/SpineModule.h"
#include "bindings/spine/manual/SpineScriptFunction.h"
#include "middleware/Texture2D.h"
#include "renderer/scene/NodeProxy.h"
#include "renderer/core/EffectVariant.h"
#include "spine/integration/AttachUtilBase.h"
#include "spine/integration/SkeletonAnimation.h"
#include "spine/integration/SkeletonRenderer.h"
#include "spine/integration/VertexEffectDelegate.h"
#include "spine/runtime/Animation.h"
#include "spine/runtime/AnimationState.h"
#include "spine/runtime/AnimationStateData.h"
#include "spine/runtime/Attachment.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/Event.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/TrackEntry.h"

namespace {

namespace kb = kite::bindings;
using kb::SpineModule;
using namespace spine;

// ---- the renderer's constructor forms, by count ----

template <typename T>
bool boundObject(const se::Value& v, T** out) {
    // The order of the tests matters: plain values such as strings are turned away before the
    // native lookup, and the last test rejects an object whose lookup gives a null pointer. On
    // true, *out can be used without a further check.
    return v.isObject() && kb::nativeFromScript(v, out) && *out != nullptr;
}

// Accepts real strings only. A number is refused and not turned into text, so a call with the
// wrong kind of argument fails to match instead of looking for a file named "5".
bool textArgument(const se::Value& v, std::string* out) {
    if (!v.isString()) return false;
    *out = v.toString();
    return true;
}

// Script hands over runtime objects it never owns (they stay with the renderer, data
// manager or runtime that made them), so a renderer made from script only borrows them:
// ownership flags are read but never passed on, or the object would be freed twice.
SkeletonRenderer* rendererFromObject(const se::ValueArray& args) {
    // Needs at least one argument, which makeRenderer ensures by its count cases. Both pointers
    // start null. A null return means that neither object form applies, or that memory ran out.
    Skeleton* skeleton = nullptr;
    SkeletonData* data = nullptr;
    // Tried first and for any count from 1 to 4, since a skeleton may be followed by flags. A call
    // such as (skeleton, true, true, true) ends here with just the skeleton passed on.
    if (boundObject(args[0], &skeleton)) return new (std::nothrow) SkeletonRenderer(skeleton);
    // Skeleton data may have at most one argument after it. With three or four arguments a data
    // object matches nothing here, and the function returns null.
    if (args.size() <= 2 && boundObject(args[0], &data)) return new (std::nothrow) SkeletonRenderer(data);
    return nullptr;
}

// The atlas-object forms cannot apply: no script class stands for an atlas, so no script
// object carries one.
SkeletonRenderer* rendererFromFiles(const se::ValueArray& args) {
    std::string skeletonFile;
    std::string atlasFile;
    // Stays 1 when only the two file names are given, so ("hero.json", "hero.atlas") loads at its
    // original size.
    float scale = 1;
    // Both names have to be strings. This also stops calls that begin with an object and only came
    // here because the object forms did not fit. args[1] exists because the caller uses this form
    // for two or three arguments only.
    if (!textArgument(args[0], &skeletonFile) || !textArgument(args[1], &atlasFile)) return nullptr;
    // The scale is read only when there is a third argument. One that does not convert makes the
    // whole call fail; it does not fall back to 1.
    if (args.size() == 3 && !seval_to_float(args[2], &scale)) return nullptr;
    return new (std::nothrow) SkeletonRenderer(skeletonFile, atlasFile, scale);
}

// Chooses a native constructor from the number of arguments first and from their types second.
// Returns null when nothing fits, and leaves attaching the result to the script object to the
// madeBy entry in the class table.
SkeletonRenderer* makeRenderer(se::State& s) {
    const se::ValueArray& args = s.args();
    switch (args.size()) {
        case 0: return new (std::nothrow) SkeletonRenderer();
        // One or four arguments can only be an object form, since the file form takes two or
        // three. There is nothing to fall back on, so a null goes straight to the caller.
        case 1:
        case 4: return rendererFromObject(args);
        case 2:
        case 3: {
            // Two or three arguments may mean either kind, so the object forms are tried before
            // the file names. With ("hero.json", "hero.atlas", 0.5), args[0] is not an object,
            // this gives null, and the next line builds from the files at scale 0.5. The file form
            // refuses objects in turn, so no call can match both.
            SkeletonRenderer* made = rendererFromObject(args);
            return made != nullptr ? made : rendererFromFiles(args);
        }
        // Five or more arguments match no constructor.
        default: return nullptr;
    }
}

// ---- renderer members that are not one native call ----

void initWithJsonFiles(SkeletonRenderer* renderer, const std::string& skeletonFile, const std::string& atlasFile) {
    // Supplies the scale of 1 for the two-argument script call. It and the scaled version below
    // are the two forms of one "initWithJsonFile" overload set, told apart by the extra argument.
    renderer->initWithJsonFile(skeletonFile, atlasFile, 1);
}
void initWithScaledJsonFiles(SkeletonRenderer* renderer, const std::string& skeletonFile, const std::string& atlasFile,
                             float scale) {
    renderer->initWithJsonFile(skeletonFile, atlasFile, scale);
}
void initWithBinaryFiles(SkeletonRenderer* renderer, const std::string& skeletonFile, const std::string& atlasFile) {
    // Same split as for JSON: scale 1 here, the caller's own scale in the form below. Only the
    // native loader differs, so a change to how scale is treated has to be made in both pairs.
    renderer->initWithBinaryFile(skeletonFile, atlasFile, 1);
}
void initWithScaledBinaryFiles(SkeletonRenderer* renderer, const std::string& skeletonFile,
                               const std::string& atlasFile, float scale) {
    renderer->initWithBinaryFile(skeletonFile, atlasFile, scale);
}

// As the constructor: the skeleton is borrowed whatever the flags say.
void initWithBorrowedSkeleton(SkeletonRenderer* renderer, Skeleton* skeleton, bool, bool, bool) {
    // The three flags are left unnamed because nothing reads them. They stay in the signature so
    // that script calls which pass them still match, and the table fills in false for those left
    // out.
    renderer->initWithSkeleton(skeleton);
}

// Gives the row a plain function that returns a script object. The row reads the result as
// OptionalScriptObject, so a renderer with no debug data is an expected case.
se::Object* debugData(SkeletonRenderer* renderer) { return renderer->getDebugData(); }

// A renderer without a node, effect or assembler to take the region refuses it with no
// message beyond the failed call's.
kb::Outcome updateRegion(SkeletonRenderer* renderer, const std::string& attachmentName,
                         kite::middleware::Texture2D* texture, const kite::Rect& rect, const kite::Size& untrimmed,
                         const kite::Vec2& offset, int degrees) {
    // The bool decides how the script call ends: true finishes it without a value, false makes it
    // fail. The texture and the geometry are passed through unchanged, so any check on them is the
    // renderer's.
    const bool taken = renderer->updateRegion(attachmentName, texture, rect, untrimmed, offset, degrees);
    return taken ? kb::Outcome::done() : kb::Outcome::unreported();
}

// Creation goes through makeRenderer because the constructor has several forms. In
// initWithSkeleton, defaults<1> keeps one argument required and fills the remaining three with
// false, so (skeleton) acts like (skeleton, false, false, false). The file loaders are overload
// sets with and without a scale. SkeletonAnimation inherits all these rows, so a change here also
// reaches that class.
constexpr auto kSkeletonRenderer =
    kb::bindClass<SpineModule, SkeletonRenderer>("Skeleton", kb::madeBy<&makeRenderer>, kb::finalizer)
        .rows(kb::method("setUseTint", &SkeletonRenderer::setUseTint),
              kb::method("setTimeScale", &SkeletonRenderer::setTimeScale),
              kb::method("render", &SkeletonRenderer::render),
              kb::method("initWithUUID", &SkeletonRenderer::initWithUUID),
              kb::method("setAttachUtil", &SkeletonRenderer::setAttachUtil),
              kb::method("setOpacityModifyRGB", &SkeletonRenderer::setOpacityModifyRGB),
              kb::method("paused", &SkeletonRenderer::paused),
              kb::overloads("setAttachment", "setAttachment").of(kb::form(&SkeletonRenderer::setAttachment)),
              kb::method("setBonesToSetupPose", &SkeletonRenderer::setBonesToSetupPose),
              kb::method("onEnable", &SkeletonRenderer::onEnable),
              kb::method("setEffect", &SkeletonRenderer::setEffect),
              kb::method("stopSchedule", &SkeletonRenderer::stopSchedule),
              kb::method("isOpacityModifyRGB", &SkeletonRenderer::isOpacityModifyRGB),
              kb::method("setDebugSlotsEnabled", &SkeletonRenderer::setDebugSlotsEnabled),
              kb::overloads("initWithJsonFile", "initWithJsonFile")
                  .of(kb::form(&initWithJsonFiles), kb::form(&initWithScaledJsonFiles)),
              kb::method("setToSetupPose", &SkeletonRenderer::setToSetupPose),
              kb::method("setSlotsToSetupPose", &SkeletonRenderer::setSlotsToSetupPose),
              kb::overloads("initWithBinaryFile", "initWithBinaryFile")
                  .of(kb::form(&initWithBinaryFiles), kb::form(&initWithScaledBinaryFiles)),
              kb::method("initWithSkeleton", &initWithBorrowedSkeleton).defaults<1>(false, false, false),
              kb::method("getBoundingBox", &SkeletonRenderer::getBoundingBox),
              kb::method("getDebugData", "getDebugData", &debugData).result<kb::OptionalScriptObject>(),
              kb::method("findBone", &SkeletonRenderer::findBone),
              kb::method("update", &SkeletonRenderer::update),
              kb::method("getAttachment", &SkeletonRenderer::getAttachment),
              kb::method("setDebugMeshEnabled", &SkeletonRenderer::setDebugMeshEnabled),
              kb::method("beginSchedule", &SkeletonRenderer::beginSchedule),
              kb::method("initialize", &SkeletonRenderer::initialize),
              kb::method("setDebugBonesEnabled", &SkeletonRenderer::setDebugBonesEnabled),
              kb::method("getTimeScale", &SkeletonRenderer::getTimeScale),
              kb::method("setSlotsRange", &SkeletonRenderer::setSlotsRange),
              kb::method("onDisable", &SkeletonRenderer::onDisable),
              kb::method("setColor", &SkeletonRenderer::setColor).args<kb::AsColor4B>(),
              kb::method("bindNodeProxy", &SkeletonRenderer::bindNodeProxy),
              kb::method("setBatchEnabled", &SkeletonRenderer::setBatchEnabled),
              kb::overloads("setSkin", "setSkin").of(kb::form(&SkeletonRenderer::setSkin)),
              kb::method("findSlot", &SkeletonRenderer::findSlot),
              kb::method("updateWorldTransform", &SkeletonRenderer::updateWorldTransform),
              kb::method("getSkeleton", &SkeletonRenderer::getSkeleton),
              kb::method("setVertexEffectDelegate", &SkeletonRenderer::setVertexEffectDelegate),
              kb::method("updateRegion", "updateRegion", &updateRegion).numberedArguments());

// ---- listeners ----

EntryListener entryListenerOf(SkeletonAnimation* animation, const se::Value& function) {
    // Turns a script function into a native track listener. The function is tied to the animation
    // even when the listener is meant for a single entry, so both kinds of setter below can share
    // this code.
    kb::SpineScriptFunctionPtr tied = kb::SpineScriptFunction::tie(animation, function);
    // No tied function gives an empty listener. The setters still pass it on, so this is what the
    // native side receives when script supplies no function.
    if (tied == nullptr) return {};
    // Copies the tied pointer, so the listener does not depend on this call's locals. The entry is
    // converted when the event happens, because no entry is known yet at the time the listener is
    // set.
    return [tied](TrackEntry* entry) {
        se::ValueArray args(1);
        kb::spineObjectToScript(entry, &args[0]);
        tied->call(args);
    };
}

// A counterpart to entryListenerOf for Spine events. It is separate because the native listener
// type has a second parameter, the event.
EntryEventListener eventListenerOf(SkeletonAnimation* animation, const se::Value& function) {
    kb::SpineScriptFunctionPtr tied = kb::SpineScriptFunction::tie(animation, function);
    if (tied == nullptr) return {};
    return [tied](TrackEntry* entry, Event* event) {
        se::ValueArray args(2);
        // Script receives the track entry first and the event second. Both go through
        // spineObjectToScript, so they arrive as bound objects whose methods script can call.
        kb::spineObjectToScript(entry, &args[0]);
        kb::spineObjectToScript(event, &args[1]);
        tied->call(args);
    };
}

// Shared by the start, interrupt, end, complete and dispose listeners of the whole animation. Each
// row picks its setter as a template argument. The Spine event listener cannot use it because its
// type differs.
template <void (SkeletonAnimation::*Set)(const EntryListener&)>
void setStateListener(SkeletonAnimation* animation, const se::Value& function) {
    (animation->*Set)(entryListenerOf(animation, function));
}

// The animation-wide event listener, written out because EntryEventListener does not fit the
// template above. It is called for events on any track, unlike setEntryEventListener, which covers
// one entry.
void setStateEventListener(SkeletonAnimation* animation, const se::Value& function) {
    animation->setEventListener(eventListenerOf(animation, function));
}

// Undefined and null name no entry: nothing is set (and no function tied).
template <void (SkeletonAnimation::*Set)(TrackEntry*, const EntryListener&)>
void setEntryListener(SkeletonAnimation* animation, TrackEntry* entry, const se::Value& function) {
    // Has to come before entryListenerOf: building the listener first would tie the function to
    // the animation with no entry to use it.
    if (entry == nullptr) return;
    (animation->*Set)(entry, entryListenerOf(animation, function));
}

void setEntryEventListener(SkeletonAnimation* animation, TrackEntry* entry, const se::Value& function) {
    // The same early return as in the template above, needed again because event listeners have
    // their own type and path.
    if (entry == nullptr) return;
    animation->setTrackEventListener(entry, eventListenerOf(animation, function));
}

// ---- static functions ----

SkeletonAnimation* createWithJson(const std::string& skeletonFile, const std::string& atlasFile) {
    // The native factory takes a scale, so the two-argument script form passes 1. The scaled form
    // below hands on the caller's value, and an overload set in the table joins the two.
    return SkeletonAnimation::createWithJsonFile(skeletonFile, atlasFile, 1);
}
// With a scale of 0.5 the skeleton is loaded at half size; the value goes to the factory as given,
// with no range check here.
SkeletonAnimation* createWithScaledJson(const std::string& skeletonFile, const std::string& atlasFile, float scale) {
    return SkeletonAnimation::createWithJsonFile(skeletonFile, atlasFile, scale);
}
SkeletonAnimation* createWithBinary(const std::string& skeletonFile, const std::string& atlasFile) {
    // Differs from the JSON pair only in the native factory it calls. The format is chosen by the
    // script method, not by the file name.
    return SkeletonAnimation::createWithBinaryFile(skeletonFile, atlasFile, 1);
}
SkeletonAnimation* createWithScaledBinary(const std::string& skeletonFile, const std::string& atlasFile, float scale) {
    return SkeletonAnimation::createWithBinaryFile(skeletonFile, atlasFile, scale);
}
// Makes an animation with no skeleton data yet. Script is expected to follow it with one of the
// init methods inherited from the renderer.
SkeletonAnimation* createEmpty() { return SkeletonAnimation::create(); }

// Names SkeletonRenderer as its parent, so only what it adds is listed. The constructor takes no
// arguments; file names go to the static factories or the inherited init rows. The track argument
// of getCurrent and clearTrack falls back to 0, and addAnimation needs three arguments before its
// delay defaults to 0. Two listener pairs of names differ: the "Native" ending of
// setCompleteListenerNative and setTrackCompleteListenerNative is not in their second string.
constexpr auto kSkeletonAnimation =
    kb::bindClass<SpineModule, SkeletonAnimation, SkeletonRenderer>("SkeletonAnimation", kb::constructor<>,
                                                                   kb::finalizer)
        .rows(kb::method("setAnimation", &SkeletonAnimation::setAnimation),
              kb::method("findAnimation", &SkeletonAnimation::findAnimation),
              kb::method("setTrackEventListener", "setTrackEventListener", &setEntryEventListener),
              kb::method("setMix", &SkeletonAnimation::setMix),
              kb::method("setTrackStartListener", "setTrackStartListener",
                         &setEntryListener<&SkeletonAnimation::setTrackStartListener>),
              kb::method("addEmptyAnimation", &SkeletonAnimation::addEmptyAnimation).defaults<2>(0.0),
              kb::method("setDisposeListener", "setDisposeListener",
                         &setStateListener<&SkeletonAnimation::setDisposeListener>),
              kb::method("setTrackInterruptListener", "setTrackInterruptListener",
                         &setEntryListener<&SkeletonAnimation::setTrackInterruptListener>),
              kb::method("setTrackCompleteListenerNative", "setTrackCompleteListener",
                         &setEntryListener<&SkeletonAnimation::setTrackCompleteListener>),
              kb::method("setAnimationStateData", &SkeletonAnimation::setAnimationStateData),
              kb::method("setEndListener", "setEndListener", &setStateListener<&SkeletonAnimation::setEndListener>),
              kb::method("getState", &SkeletonAnimation::getState),
              kb::method("setCompleteListenerNative", "setCompleteListener",
                         &setStateListener<&SkeletonAnimation::setCompleteListener>),
              kb::method("setTrackDisposeListener", "setTrackDisposeListener",
                         &setEntryListener<&SkeletonAnimation::setTrackDisposeListener>),
              kb::method("getCurrent", &SkeletonAnimation::getCurrent).defaults<0>(0),
              kb::method("setEventListener", "setEventListener", &setStateEventListener),
              kb::method("setEmptyAnimation", &SkeletonAnimation::setEmptyAnimation),
              kb::method("clearTrack", &SkeletonAnimation::clearTrack).defaults<0>(0),
              kb::method("setInterruptListener", "setInterruptListener",
                         &setStateListener<&SkeletonAnimation::setInterruptListener>),
              kb::method("addAnimation", &SkeletonAnimation::addAnimation).defaults<3>(0.0),
              kb::method("setEmptyAnimations", &SkeletonAnimation::setEmptyAnimations),
              kb::method("clearTracks", &SkeletonAnimation::clearTracks),
              kb::method("setTrackEndListener", "setTrackEndListener",
                         &setEntryListener<&SkeletonAnimation::setTrackEndListener>),
              kb::method("setStartListener", "setStartListener",
                         &setStateListener<&SkeletonAnimation::setStartListener>),
              kb::scriptCtor(),
              kb::staticOverloads("createWithBinaryFile", "createWithBinaryFile")
                  .of(kb::form(&createWithBinary).result<kb::AsHeldObject>(),
                      kb::form(&createWithScaledBinary).result<kb::AsHeldObject>()),
              kb::staticFunction("create", "create", &createEmpty).result<kb::AsHeldObject>(),
              kb::staticOverloads("createWithJsonFile", "createWithJsonFile")
                  .of(kb::form(&createWithJson).result<kb::AsHeldObject>(),
                      kb::form(&createWithScaledJson).result<kb::AsHeldObject>()),
              kb::staticFunction("setGlobalTimeScale", &SkeletonAnimation::setGlobalTimeScale));

}  // namespace

// Registers the class under the script name "Skeleton", not under the C++ name that this function
// carries. It has to run before the runtime's own Skeleton is registered, which takes the name
// over.
bool registerSpineSkeletonRendererClass(se::Object* spineNamespace) {
    return kb::registerClass<kSkeletonRenderer>(spineNamespace);
}

// Has to run after the renderer's registration, whose prototype supplies the inherited methods
// such as setSkin, findBone and update.
bool registerSpineSkeletonAnimationClass(se::Object* spineNamespace) {
    return kb::registerClass<kSkeletonAnimation>(spineNamespace);
}
