// The `spine` namespace seen from script, over the showcase skeleton: the entry points
// that load and count skeleton data, the conversions every class shares, the overloads,
// each class's members in their order, the edges of the data classes, and the refusals
// that keep script from breaking the runtime's objects.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "foundation/files/FileUtils.h"
#include "middleware/MiddlewareManager.h"
#include "scripting/jswrapper/SeApi.h"
#include "spine/integration/SkeletonDataMgr.h"
#include "spine/integration/SkeletonRenderer.h"
#include "spine/runtime/AnimationState.h"
#include "spine/runtime/AnimationStateData.h"
#include "spine/runtime/JitterVertexEffect.h"
#include "spine/runtime/PowInterpolation.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonBounds.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/SwirlVertexEffect.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "tests/bindings/spine/SpineFixtures.h"

namespace {

namespace kb = kite::bindings;

// Live runtime objects are handed out by classes bound elsewhere; here the suite makes
// them natively and hands them to script.
struct SpineHelpers {};

// Owns what the helpers below create. Script receives bare pointers and the helper class has no
// finalizer, so these lists are the means by which the objects get deleted, either through a
// helper that script calls or all at once in freeMade. destroyedIndexes is different: it owns
// nothing and is a log of what the data manager reported.
struct Made {
    std::vector<spine::Skeleton*> skeletons;
    std::vector<spine::AnimationState*> states;
    // Kept apart from the states since a state does not delete the data it was made with;
    // makeState adds one entry to each list.
    std::vector<spine::AnimationStateData*> stateData;
    std::vector<spine::SkeletonBounds*> bounds;
    // Jitter and swirl effects together, deleted through their common base, so that base needs a
    // virtual destructor.
    std::vector<spine::VertexEffect*> effects;
    // Texture indexes in the order in which the destroy callback reported them. The list grows
    // over the whole suite and is emptied just in freeMade, so a check of its text sees all
    // destructions so far.
    std::vector<int> destroyedIndexes;
};
// The bound helpers are free functions and the destroy callback is a lambda without captures, so
// neither has an object to carry state; they reach it through this one, which is built on first
// use.
Made& made() {
    static Made objects;
    return objects;
}

// Makes a live skeleton over data that stays owned by the data manager and must outlive it. The
// result is deleted by freeSkeleton if script asks for that, otherwise by freeMade.
spine::Skeleton* makeSkeleton(spine::SkeletonData* data) {
    auto* skeleton = new spine::Skeleton(data);
    // A new skeleton has its bones in the setup pose but no world positions yet. Computing them
    // here lets makeBounds and the bones' world getters work on real values without a further call
    // from script.
    skeleton->updateWorldTransform();
    made().skeletons.push_back(skeleton);
    return skeleton;
}

// Deletes a skeleton while the suite is still running, so that a case can look at the script
// objects it leaves behind, such as its colour and its root bone. A pointer that is not in the
// list is ignored and nothing is deleted.
void freeSkeleton(spine::Skeleton* skeleton) {
    auto& kept = made().skeletons;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (*it == skeleton) {
            // Taken out of the list before the delete, so freeMade cannot delete it again. The
            // erase invalidates the iterator, and the function returns without using it any more.
            kept.erase(it);
            delete skeleton;
            return;
        }
    }
}

// Each state gets state data of its own, so mix durations that script sets through state.getData()
// apply to that state alone.
spine::AnimationState* makeState(spine::SkeletonData* data) {
    auto* stateData = new spine::AnimationStateData(data);
    auto* state = new spine::AnimationState(stateData);
    made().stateData.push_back(stateData);
    made().states.push_back(state);
    return state;
}

// Takes the bounding boxes from the skeleton's pose at the time of the call; if the skeleton moves
// later, the polygons stay where they were. The skeleton is dereferenced, so script has to pass a
// live one.
spine::SkeletonBounds* makeBounds(spine::Skeleton* skeleton) {
    auto* bounds = new spine::SkeletonBounds();
    // The second argument asks for the box around all polygons as well, which the aabb tests of
    // the class read.
    bounds->update(*skeleton, true);
    made().bounds.push_back(bounds);
    return bounds;
}

// The 2 is part of an expectation: a case sets the X jitter to 3 and then reads the Y jitter,
// which must still be the value given here.
spine::JitterVertexEffect* makeJitter() {
    auto* effect = new spine::JitterVertexEffect(1, 2);
    made().effects.push_back(effect);
    return effect;
}

spine::SwirlVertexEffect* makeSwirl() {
    // The effect refers to the interpolation rather than copying it, so the interpolation must
    // live longer than any swirl. A function-local static does, and all swirls made here share it.
    static spine::PowInterpolation interpolation(2);
    // The radius comes first; the angle is left for script to set. A case calls setAngle(90) and
    // reads back 1.5707963705062866, so the setter takes degrees and the getter gives radians,
    // here pi / 2 as a float widened to a double.
    auto* effect = new spine::SwirlVertexEffect(10, interpolation);
    made().effects.push_back(effect);
    return effect;
}

// Runs twice in a full suite: once from script, by the case that reads a freed jitter effect, and
// once more from freeMade.
void freeEffects() {
    for (auto* effect : made().effects) delete effect;
    // Leaves no dangling pointers for that second run, and lets makeJitter and makeSwirl start a
    // new list.
    made().effects.clear();
}

std::string destroyedIndexes() {
    std::string text;
    // The comma depends on whether text already has something in it: for 3 then 5, the first pass
    // adds 3 with no comma and the second adds a comma and 5. An empty log gives an empty string.
    for (int index : made().destroyedIndexes) text += (text.empty() ? "" : ",") + std::to_string(index);
    return text;
}

// Deletes in the order of dependence: bounds were computed from a skeleton, and a state refers to
// its state data, so users go before what they use and the skeletons come last. The effects depend
// on nothing in the other lists.
void freeMade() {
    freeEffects();
    for (auto* bounds : made().bounds) delete bounds;
    for (auto* state : made().states) delete state;
    for (auto* data : made().stateData) delete data;
    for (auto* skeleton : made().skeletons) delete skeleton;
    // Drops the pointers just deleted and the log of destroyed indexes too, so a second run, or
    // another suite in the same process, starts from nothing.
    made() = Made{};
}

// Has static storage because HelperModule keeps its address in a compile-time constant, which a
// local variable could not supply.
constexpr kb::SourceFile kTestSource = kb::sourceFile("tests/SpineBindingsTest.cpp");

// Describes the module to the binding templates. It is passed as a type and never as an object, so
// all it carries has to be a static constant known at compile time.
struct HelperModule {
    // The module and the class in kHelpers are both called helpers, so script first sees the
    // functions as helpers.helpers.makeSkeleton. The first line of kPrelude replaces the module
    // with the class; the cases then write helpers.makeSkeleton.
    static constexpr const char* name = "helpers";
    static constexpr const char* prefix = "js_helpers_";
    static constexpr const kb::SourceFile* source = &kTestSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Root;
};

// Compile-time table of what script can call. The class has neither constructor nor finalizer
// because all its functions are static and no SpineHelpers object is ever made. The conversions
// follow from the C++ signatures: makeSkeleton takes a SkeletonData from script, and makeJitter
// and makeSwirl return their own types rather than the common base, so script gets the members of
// each. It must stay at namespace scope, since registerModule takes it as a template argument.
// freeMade is left out, as it would free objects that later cases still use.
constexpr auto kHelpers = kb::bindClass<HelperModule, SpineHelpers>("helpers", kb::noConstructor, kb::noFinalizer)
    .rows(kb::staticFunction("makeSkeleton", &makeSkeleton),
          kb::staticFunction("freeSkeleton", &freeSkeleton),
          kb::staticFunction("makeState", &makeState),
          kb::staticFunction("makeBounds", &makeBounds),
          kb::staticFunction("makeJitter", &makeJitter),
          kb::staticFunction("makeSwirl", &makeSwirl),
          kb::staticFunction("freeEffects", &freeEffects),
          kb::staticFunction("destroyedIndexes", &destroyedIndexes));

// The showcase data under "hero", a live skeleton and an animation state of it, and a
// second load of the same data ("other") whose objects are all its own.
const char* const kPrelude = R"(
helpers = helpers.helpers;
var tex = new middleware.Texture2D(); tex.setRealTextureIndex(7);
var data = spine.initSkeletonData('hero', SHOWCASE_JSON, SHOWCASE_ATLAS, {'showcase.png': tex}, 1);
var other = spine.initSkeletonData('other', SHOWCASE_JSON, SHOWCASE_ATLAS, {'showcase.png': tex}, 1);
var sk = helpers.makeSkeleton(data);
var state = helpers.makeState(data);
var walk = data.findAnimation('walk');
function timelineOf(cls, animation) {
  return (animation || walk).getTimelines().filter(function (t) { return Object.getPrototypeOf(t) === cls.prototype; })[0];
}
function members(cls) {
  return Object.getOwnPropertyNames(cls.prototype).filter(function (n) { return n !== 'constructor'; }).join();
}
)";

// One engine, one skeleton and one state serve the tests, and the globals that one test leaves
// behind are read by later ones. kClasses uses mesh and ik, which kConversions declares, and the
// tracks that kOverloads fills. The tests therefore have to run together and in the order written;
// running the last one alone with a filter, or shuffling them, takes away what it builds on.
class SpineBindingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kite::FileUtils* files = kite::FileUtils::getInstance();
        // Lets the loader find showcase.skel by its bare name, as the binary file case passes it.
        files->setSearchPaths({KITE_SPINE_FIXTURES});
        // Lookups cached under earlier search paths could otherwise answer for the same file
        // names.
        files->purgeCachedEntries();
        // Set before the first skeleton data is loaded, so no destruction goes unlogged. The index
        // reported is the one script gave to setRealTextureIndex: 3 and 5 in the counting cases.
        spine::SkeletonDataMgr::getInstance()->setDestroyCallback(
            [](int index) { made().destroyedIndexes.push_back(index); });
        // The prelude uses every part at once: Texture2D from the middleware module, the spine
        // namespace with its classes and loading functions, and the suite's own helpers.
        ASSERT_TRUE(kite::testing::startEngineWith(registerMiddlewareModule, registerSpineModule,
                                                   register_all_spine_manual,
                                                   kb::registerModule<HelperModule, kHelpers>));
        // The texts are passed as globals because initSkeletonData takes the JSON and the atlas as
        // text, not as paths. Both must be set before kPrelude runs, which loads them twice, as
        // hero and as other.
        kite::testing::setGlobalString("SHOWCASE_JSON", kite::testing::spineFixture("showcase.json"));
        kite::testing::setGlobalString("SHOWCASE_ATLAS", kite::testing::spineFixture("showcase.atlas"));
        std::string errors;
        // The prelude has to yield undefined: its last statement with a value is the call to
        // setRealTextureIndex(7), and the var and function declarations after it give none. A bare
        // expression added at the end would change that value and fail here. The captured errors
        // go into the failure message.
        ASSERT_EQ(kite::testing::evalCapturing(kPrelude, "prelude.js", &errors), "undefined") << errors;
    }
    static void TearDownTestSuite() {
        // Done while the engine is still up. The cases show that deleting a runtime object turns
        // its script object into one that is no longer native, and that concerns objects the
        // engine still holds.
        freeMade();
        se::ScriptEngine::getInstance()->cleanup();
        // After the engine, because script keeps middleware textures and a SkeletonAnimation in
        // its globals until cleanup.
        kite::middleware::MiddlewareManager::destroyInstance();
    }
};

// Each class's own prototype members, in registration order.
const struct {
    // Name under the spine namespace, pasted into the script as it stands.
    const char* cls;
    // Own prototype properties joined by commas, with constructor left out by members(). The order
    // counts, because getOwnPropertyNames lists names in the order of their creation, so a new
    // binding has to be entered at its place and not at the end. Inherited names do not appear:
    // BoundingBoxAttachment lists copy alone although it also has what VertexAttachment defines,
    // and Polygon and VertexEffect have none of their own.
    const char* members;
} kMembers[] = {
    {"Animation", "getTimelines,hasTimeline,getName,getDuration,setDuration"},
    {"TrackEntry", "getNext,getAttachmentThreshold,setTimeScale,getMixDuration,setAnimationEnd,setEventThreshold,getMixingTo,setTrackEnd,getMixBlend,getTrackEnd,setDelay,getAnimationEnd,setAttachmentThreshold,setMixTime,isComplete,getMixingFrom,setAlpha,getDrawOrderThreshold,getMixTime,setTrackTime,setMixDuration,resetRotationDirections,setHoldPrevious,getLoop,getTrackTime,getAnimationStart,getAnimationLast,setAnimationStart,setLoop,getTrackIndex,getTimeScale,getDelay,getAnimation,getHoldPrevious,getAnimationTime,getEventThreshold,setDrawOrderThreshold,setAnimationLast,getAlpha,setMixBlend"},
    {"AnimationState", "getData,addAnimation,setEmptyAnimations,getCurrent,enableQueue,clearTracks,update,disableQueue,setEmptyAnimation,setTimeScale,getTracks,clearTrack,setAnimation,addEmptyAnimation,getTimeScale"},
    {"AnimationStateData", "getMix,getDefaultMix,setMix,setDefaultMix,getSkeletonData"},
    {"Attachment", "getRefCount,reference,getName,dereference,copy"},
    {"VertexAttachment", "getVertices,getDeformAttachment,getId,copyTo,setDeformAttachment,getWorldVerticesLength,setWorldVerticesLength"},
    {"BoundingBoxAttachment", "copy"},
    {"ClippingAttachment", "setEndSlot,copy,getEndSlot"},
    {"MeshAttachment", "setRegionOriginalHeight,setRegionOffsetY,setRegionOffsetX,copy,getRegionOriginalWidth,getWidth,setParentMesh,setWidth,setRegionRotate,setRegionDegrees,getUVs,getRegionDegrees,getRegionHeight,getRegionU2,getHeight,getPath,setRegionV2,setRegionWidth,setRegionV,setPath,setRegionU,setHullLength,getColor,getRegionOriginalHeight,getEdges,getRegionUVs,getRegionV2,getRegionWidth,setHeight,setRegionOriginalWidth,newLinkedMesh,updateUVs,setRegionU2,getHullLength,setRegionHeight,getTriangles,getRegionOffsetY,getRegionOffsetX,getRegionV,getRegionRotate,getParentMesh,getRegionU"},
    {"PathAttachment", "isConstantSpeed,isClosed,setConstantSpeed,setClosed,getLengths,copy"},
    {"PointAttachment", "getX,getY,getRotation,setRotation,copy,setX,setY"},
    {"RegionAttachment", "setRegionOriginalHeight,setRegionOffsetY,setRegionOffsetX,getRegionOriginalWidth,setUVs,getWidth,getY,getRotation,setWidth,setRegionWidth,getUVs,getRegionHeight,getScaleY,getScaleX,getHeight,getPath,setRotation,setPath,getRegionWidth,setScaleY,setScaleX,setRegionOriginalWidth,getColor,copy,setX,setY,setHeight,getX,getOffset,setRegionHeight,updateOffset,getRegionOriginalHeight,getRegionOffsetY,getRegionOffsetX"},
    {"Bone", "setD,setAppliedRotation,setAScaleY,setAScaleX,getB,getC,getD,getWorldScaleY,getX,getY,getChildren,setWorldX,setAppliedValid,getRotation,getAShearX,getAShearY,getWorldRotationY,isAppliedValid,getScaleY,getScaleX,setToSetupPose,getWorldToLocalRotationX,getWorldToLocalRotationY,getAScaleX,getA,setRotation,getAX,getData,setShearX,setShearY,setScaleY,setScaleX,setA,setB,getAScaleY,getWorldScaleX,getWorldRotationX,getShearX,update,getShearY,setAShearX,setAShearY,setActive,setC,setWorldY,setX,setY,setAX,setAY,isActive,getAY,rotateWorld,getParent,getAppliedRotation,updateWorldTransform,getWorldY,getWorldX,getSkeleton"},
    {"BoneData", "getX,getY,getRotation,isSkinRequired,getIndex,getScaleY,getScaleX,getLength,getName,setLength,setRotation,setShearX,setShearY,setScaleY,setScaleX,getShearX,getShearY,setX,setY,setSkinRequired,getParent,getTransformMode,setTransformMode"},
    {"ConstraintData", "setOrder,getName,setSkinRequired,getOrder,isSkinRequired"},
    {"IkConstraint", "getMix,getStretch,getCompress,setStretch,setActive,getBones,setTarget,setBendDirection,update,getTarget,setCompress,getBendDirection,getOrder,getSoftness,setMix,getData,setSoftness,isActive"},
    {"IkConstraintData", "getMix,setUniform,setStretch,getUniform,getBones,setTarget,getTarget,setCompress,getBendDirection,setBendDirection,getSoftness,getStretch,setMix,getCompress,setSoftness"},
    {"PathConstraint", "setSpacing,setRotateMix,getRotateMix,setActive,getBones,setTarget,getTranslateMix,update,getTarget,getSpacing,getOrder,isActive,apply,setPosition,getData,getPosition,setTranslateMix"},
    {"PathConstraintData", "setOffsetRotation,setSpacing,getOffsetRotation,setSpacingMode,getRotateMix,getPositionMode,getBones,setTarget,getTranslateMix,getSpacing,getTarget,getRotateMode,setRotateMode,getSpacingMode,setRotateMix,setPosition,setPositionMode,getPosition,setTranslateMix"},
    {"TransformConstraint", "setActive,getScaleMix,setRotateMix,getRotateMix,getBones,setTarget,getTranslateMix,setShearMix,update,getTarget,setScaleMix,getOrder,getShearMix,apply,getData,isActive,setTranslateMix"},
    {"TransformConstraintData", "getOffsetRotation,getRotateMix,isLocal,getBones,isRelative,getTranslateMix,getTarget,getOffsetScaleX,getOffsetScaleY,getOffsetShearY,getOffsetY,getOffsetX,getShearMix,getScaleMix"},
    {"Event", "getFloatValue,getIntValue,getStringValue,getTime,getBalance,setFloatValue,setIntValue,getVolume,setBalance,getData,setStringValue,setVolume"},
    {"EventData", "getAudioPath,getIntValue,getStringValue,getFloatValue,getName,setFloatValue,setIntValue,getVolume,setBalance,setVolume,setStringValue,getBalance,setAudioPath"},
    // The engine lists native accessors first, the last defined first.
    {"Color", "a,b,g,r,clamp"},
    {"Skeleton", "setToSetupPose,getSkin,getX,findTransformConstraint,setAttachment,findIkConstraint,setBonesToSetupPose,getScaleY,getScaleX,findBoneIndex,setSlotsToSetupPose,getDrawOrder,getTime,getColor,getIkConstraints,getData,getUpdateCacheList,setScaleY,setScaleX,getPathConstraints,getSlots,printUpdateCache,update,getAttachment,setTime,setPosition,setX,setY,findBone,getY,getBones,getRootBone,updateCache,findSlotIndex,getTransformConstraints,setSkin,findSlot,updateWorldTransform,findPathConstraint"},
    {"SkeletonBounds", "getHeight,aabbintersectsSegment,getWidth,aabbcontainsPoint,intersectsSegment,containsPoint,getPolygon"},
    {"Polygon", ""},
    {"SkeletonData", "findEvent,findAnimation,getX,findTransformConstraint,setFps,findIkConstraint,getFps,getSkins,setWidth,setVersion,setHash,findBoneIndex,getDefaultSkin,getHeight,setDefaultSkin,getHash,getAnimations,setImagesPath,getIkConstraints,getImagesPath,getEvents,findBone,setName,getPathConstraints,getAudioPath,getVersion,setX,setY,setHeight,getWidth,getSlots,findSkin,getY,getBones,findPathConstraintIndex,findSlotIndex,getTransformConstraints,findSlot,setAudioPath,findPathConstraint,getName"},
    {"Skin", "findNamesForSlot,getConstraints,removeAttachment,getBones,getName,getAttachment,addSkin,setAttachment,copySkin,findAttachmentsForSlot"},
    {"Slot", "getBone,setAttachmentTime,getDarkColor,getColor,setToSetupPose,getAttachment,getAttachmentTime,setAttachment,hasDarkColor,getDeform,getSkeleton,getData"},
    {"SlotData", "getIndex,getDarkColor,getAttachmentName,getColor,getName,setBlendMode,getBlendMode,hasDarkColor,setHasDarkColor,setAttachmentName,getBoneData"},
    {"VertexEffect", ""},
    {"JitterVertexEffect", "setJitterX,setJitterY,getJitterX,getJitterY"},
    {"SwirlVertexEffect", "setRadius,getAngle,getCenterY,getCenterX,setAngle,setWorldX,setWorldY,getWorldY,getWorldX,setCenterY,setCenterX,getRadius"},
    {"Timeline", "getPropertyId"},
    {"AttachmentTimeline", "getAttachmentNames,setSlotIndex,getPropertyId,setFrame,getSlotIndex,getFrameCount,getFrames"},
    {"CurveTimeline", "setCurve,getPropertyId,setLinear,getFrameCount,setStepped,getCurvePercent,getCurveType"},
    {"ColorTimeline", "setSlotIndex,getPropertyId,setFrame,getSlotIndex,getFrames"},
    {"DeformTimeline", "setSlotIndex,getPropertyId,getSlotIndex,getAttachment,setAttachment,getFrames"},
    {"DrawOrderTimeline", "getPropertyId,getFrameCount,getFrames"},
    {"EventTimeline", "getPropertyId,setFrame,getFrameCount,getFrames,getEvents"},
    {"IkConstraintTimeline", "getPropertyId,setFrame"},
    {"PathConstraintMixTimeline", "getPropertyId"},
    {"PathConstraintPositionTimeline", "getPropertyId,setFrame"},
    {"PathConstraintSpacingTimeline", "getPropertyId"},
    {"RotateTimeline", "getPropertyId,setFrame,getFrames,setBoneIndex,getBoneIndex"},
    {"TranslateTimeline", "getPropertyId,setFrame"},
    {"ScaleTimeline", "getPropertyId"},
    {"ShearTimeline", "getPropertyId"},
    {"TransformConstraintTimeline", "getPropertyId,setFrame"},
    {"TwoColorTimeline", "setSlotIndex,getPropertyId,setFrame,getSlotIndex"},
};

TEST_F(SpineBindingsTest, EachClassDefinesItsMembersInOrder) {
    for (const auto& expected : kMembers) {
        std::string errors;
        // For Slot this evaluates members(spine.Slot) and compares the whole list as one string,
        // so an added, missing or moved member shows up alike. EXPECT lets the loop go on, and the
        // class name in the message tells which entry differs.
        EXPECT_EQ(kite::testing::evalCapturing(std::string("members(spine.") + expected.cls + ")", "members.js", &errors),
                  expected.members)
            << expected.cls;
    }
}

// The first call for 'count' loads the data and the second, with zeros for every other argument,
// returns the same object, so the count is 2. One dispose leaves it at 1 and destroys nothing; the
// next destroys the data and logs 3,5. That is the order in which the textures object lists its
// keys, z.png before a.png, not the alphabetical one. Failed loads are checked twice, by the
// returned value and by retainSkeletonData: join() writes undefined and null as empty text, so a
// lone comma means that neither gave an object.
const kite::testing::ScriptCase kEntryPoints[] = {
    {"the same uuid again reads nothing and takes one more count",
     "var za = new middleware.Texture2D(); za.setRealTextureIndex(3);"
     "var zb = new middleware.Texture2D(); zb.setRealTextureIndex(5);"
     "var c1 = spine.initSkeletonData('count', SHOWCASE_JSON, SHOWCASE_ATLAS, {'z.png': za, 'a.png': zb}, 1);"
     "var c2 = spine.initSkeletonData('count', 0, 0, 0, 0); c1 === c2",
     "true", ""},
    {"the first count back leaves the data", "spine.disposeSkeletonData('count'); helpers.destroyedIndexes()", "", ""},
    {"the last count back destroys it, texture indexes in the textures' key order",
     "spine.disposeSkeletonData('count'); helpers.destroyedIndexes()", "3,5", ""},
    {"objects of disposed data are no longer native", "c1.getName()", "undefined",
     "js_kite_spine_SkeletonData_getName : Invalid Native Object"},
    {"retaining a uuid not recorded", "spine.retainSkeletonData('nope')", "undefined", ""},
    {"retaining a recorded uuid gives its data",
     "var r = spine.retainSkeletonData('hero'); spine.disposeSkeletonData('hero'); r === data", "true", ""},
    {"disposing a uuid not recorded", "spine.disposeSkeletonData('nope')", "undefined", ""},
    {"a path ending in .skel is read as a binary file",
     "spine.initSkeletonData('bin', 'showcase.skel', SHOWCASE_ATLAS, {}, 1).getAnimations().length", "3", ""},
    {"a binary file that does not exist records nothing",
     "[spine.initSkeletonData('gone', 'missing.skel', SHOWCASE_ATLAS, {}, 1), spine.retainSkeletonData('gone')].join()",
     ",", ""},
    {"a JSON path is JSON text, which does not read",
     "[spine.initSkeletonData('path', 'showcase.json', SHOWCASE_ATLAS, {}, 1), spine.retainSkeletonData('path')].join()",
     ",", ""},
    {"wrong count", "spine.initSkeletonData('x', SHOWCASE_JSON, SHOWCASE_ATLAS, {})", "undefined",
     R"(wrong number of arguments: 4, was expecting 5\n\[ERROR\] Failed to invoke js_register_spine_initSkeletonData)"},
    {"textures that are no object", "spine.initSkeletonData('x', SHOWCASE_JSON, SHOWCASE_ATLAS, 5, 1)", "undefined",
     "js_register_spine_initSkeletonData: Invalid textures!"},
    {"a texture value without a texture", "spine.initSkeletonData('x', SHOWCASE_JSON, SHOWCASE_ATLAS, {a: {}}, 1)",
     "undefined", "js_register_spine_initSkeletonData: Invalid textures!"},
    {"a texture value bound to another class",
     "spine.initSkeletonData('x', SHOWCASE_JSON, SHOWCASE_ATLAS, {'showcase.png': data}, 1)", "undefined",
     "js_register_spine_initSkeletonData: Invalid textures!"},
    {"a scale that is no number",
     "[spine.initSkeletonData('x', SHOWCASE_JSON, SHOWCASE_ATLAS, {}, 'big'), spine.retainSkeletonData('x')].join()",
     ",", "js_register_spine_initSkeletonData: Invalid scale!"},
    {"a renderer that is null", "spine.initSkeletonRenderer(null, 'hero')", "undefined",
     "js_register_spine_initSkeletonRenderer: Converting SpineRenderer failed!"},
    {"a renderer of another class", "spine.initSkeletonRenderer(sk, 'hero')", "undefined",
     "js_register_spine_initSkeletonRenderer: Converting SpineRenderer failed!"},
    {"a renderer with an unrecorded uuid stays empty",
     "var rr = new spine.SkeletonAnimation(); spine.initSkeletonRenderer(rr, 'nope'); rr.getSkeleton()", "null",
     ""},
    {"renderer wrong count", "spine.initSkeletonRenderer(rr)", "undefined",
     R"(wrong number of arguments: 1, was expecting 2\n\[ERROR\] Failed to invoke js_register_spine_initSkeletonRenderer)"},
};

// Expects a log without earlier destructions, so it has to come before any test that destroys
// data. The hero row retains and disposes as a pair, which leaves the prelude's data loaded for
// the tests after it.
TEST_F(SpineBindingsTest, EntryPointsLoadAndCountSkeletonData) { kite::testing::expectCases(kEntryPoints, "entry.js"); }

// Needs a test of its own because the message of the JSON reader goes to the general output and
// not to the captured errors, so both have to be collected and compared.
TEST_F(SpineBindingsTest, UnreadableJsonLogsTheReadersErrorOnOneLine) {
    std::string errors;
    std::string output;
    // The text breaks off inside the bones array, so the reader fails at the end of its input. The
    // result is a comma, as for other failed loads: neither the load nor the retain that follows
    // gives an object, so nothing was recorded under 'bad'.
    EXPECT_EQ(kite::testing::evalCapturing(
                  "[spine.initSkeletonData('bad', '{\"bones\": [', SHOWCASE_ATLAS, {}, 1), spine.retainSkeletonData('bad')].join()",
                  "bad.js", &errors, &output),
              ",");
    // The script call has the right count and types, so nothing is logged as a binding error.
    EXPECT_EQ(errors, "");
    // The class [^\n]+ does not cross a line break, so a message spread over several lines does
    // not match. The whole output is added to the failure message.
    EXPECT_TRUE(std::regex_search(output, std::regex("^Spine: skeleton JSON not read: [^\n]+\n$"))) << output;
}

// How a number converts depends on the setter. setX refuses '3', true and NaN and keeps 5;
// setIntValue takes true as 1; setOrder refuses it. For a flag, 0.5 reads back false while the
// string 'false' reads back true. Text setters differ on missing values:
// setAttachmentName(undefined) stores the word undefined, whereas setName(null) reads back as null
// and not as the empty text set before it. The setX and setStretch rows put the old value back,
// since later tests read the same skeleton.
const kite::testing::ScriptCase kConversions[] = {
    {"a method on the prototype", "spine.Bone.prototype.getX.call(spine.Bone.prototype)", "undefined",
     R"(js_kite_spine_Bone_getX : Invalid Native Object\[ERROR\] Failed to invoke js_kite_spine_Bone_getX)"},
    {"the runtime skeleton's class has no constructor", "new spine.Skeleton().getX()", "undefined",
     "js_kite_spine_Skeleton_getX : Invalid Native Object"},
    {"a bone made with new after a real bone's call", "sk.findBone('hip').getX(); new spine.Bone().getX()", "undefined",
     "js_kite_spine_Bone_getX : Invalid Native Object"},
    {"one argument too many", "sk.findBone('hip').getX(1)", "undefined",
     R"(wrong number of arguments: 1, was expecting 0\n\[ERROR\] Failed to invoke js_kite_spine_Bone_getX)"},
    {"floats refuse numeric text, booleans and NaN",
     "var hip = sk.findBone('hip'); var x0 = hip.getX(); hip.setX(5); hip.setX('3'); hip.setX(true); hip.setX(NaN);"
     "var x = hip.getX(); hip.setX(x0); x",
     "5", "js_kite_spine_Bone_setX : Error processing arguments"},
    {"ints take a boolean", "var pe = data.findEvent('plain'); pe.setIntValue(true); pe.getIntValue()", "1", ""},
    {"sizes refuse a boolean", "data.findIkConstraint('leg-ik').setOrder(true)", "undefined",
     "js_kite_spine_ConstraintData_setOrder : Error processing arguments"},
    {"flags by truthiness",
     "var ik = sk.findIkConstraint('leg-ik'); var st = ik.getStretch(); ik.setStretch(0.5); var a = ik.getStretch();"
     "ik.setStretch('false'); var b = ik.getStretch(); ik.setStretch(st); [a, b].join()",
     "false,true", ""},
    {"names are forced text",
     "var es = data.findSlot('empty'); es.setAttachmentName(42); var a = es.getAttachmentName(); "
     "es.setAttachmentName(undefined); [typeof a, a, es.getAttachmentName()].join()",
     "string,42,undefined", ""},
    {"a string never set is null, one set to empty is empty",
     "var a = String(data.getName()); data.setName(''); var b = JSON.stringify(data.getName()); data.setName(null); [a, b, data.getName()].join()",
     "null,\"\",null", ""},
    {"undefined and null pass as no object",
     "var mesh = sk.findSlot('skin-mesh').getAttachment(); mesh.setDeformAttachment(null); String(mesh.getDeformAttachment())",
     "null", ""},
    {"a plain object is no runtime object", "mesh.setDeformAttachment({})", "undefined",
     "js_kite_spine_VertexAttachment_setDeformAttachment : Error processing arguments"},
    {"an object of another class is refused, not reinterpreted", "data.setDefaultSkin(sk.findBone('hip'))", "undefined",
     "js_kite_spine_SkeletonData_setDefaultSkin : Error processing arguments"},
    {"one runtime object is one script object",
     "[sk.findBone('hip') === sk.getBones()[1], sk.findBone('hip').getData() === data.findBone('hip'),"
     " sk.getData() === data].join()",
     "true,true,true", ""},
    {"objects come with the class of their runtime type",
     "[sk.findSlot('body').getAttachment() instanceof spine.RegionAttachment,"
     " Object.getPrototypeOf(sk.findSlot('skin-mesh').getAttachment()) === spine.MeshAttachment.prototype,"
     " sk.getUpdateCacheList().some(function (u) { return u instanceof spine.IkConstraint; }),"
     " data.findTransformConstraint('follow-world') instanceof spine.ConstraintData].join()",
     "true,true,true,true", ""},
    {"a float vector as widened floats, a new array each time",
     "var v1 = mesh.getVertices(); var v2 = mesh.getVertices(); v1[0] = 12345; [v1 !== v2, v2[0] !== 12345,"
     " mesh.getTriangles().every(function (i) { return i >= 0 && i <= 65535; })].join()",
     "true,true,true", ""},
    {"objects of a freed owner, its colour included, are no longer native",
     "var sk3 = helpers.makeSkeleton(data); var col = sk3.getColor(); var root3 = sk3.getRootBone();"
     " helpers.freeSkeleton(sk3); [col.r, root3.getX()].join()",
     ",", "js_kite_spine_Color_get_r : Invalid Native Object"},
};

// Two of the rows leave globals for kClasses: mesh, the attachment of the skin-mesh slot, and ik,
// the leg-ik constraint. The freed owner row works on a skeleton of its own, sk3, so the shared sk
// stays alive.
TEST_F(SpineBindingsTest, ConversionsPairAndRefuse) { kite::testing::expectCases(kConversions, "conversions.js"); }

// Two messages tell two failures apart. If the argument types fit no form of the method, the log
// says wrong number of arguments, even when the count is right, as for setAnimation('0', 'walk',
// true). If a form fits but a value cannot be used, such as null for the animation or track 5000,
// it says Error processing arguments. aabbcontainsPoint has a single form, so text among its
// coordinates gives the second message where containsPoint gives the first. On a miss the polygon
// form of containsPoint answers false, the other form null.
const kite::testing::ScriptCase kOverloads[] = {
    {"setAnimation by name",
     "var e0 = state.setAnimation(0, 'walk', 1); [e0 === state.getCurrent(0), e0.getLoop(), e0.getAnimation() === walk].join()",
     "true,true,true", ""},
    {"setAnimation with an animation", "state.setAnimation(1, walk, false).getTrackIndex()", "1", ""},
    {"setAnimation with a track index as text", "state.setAnimation('0', 'walk', true)", "undefined",
     R"(\): wrong number of arguments: 3\n\[ERROR\] Failed to invoke js_kite_spine_AnimationState_setAnimation)"},
    {"setAnimation with two arguments", "state.setAnimation(0, 'walk')", "undefined",
     R"(\): wrong number of arguments: 2\n)"},
    {"setAnimation without an animation", "state.setAnimation(0, null, true)", "undefined",
     "js_kite_spine_AnimationState_setAnimation : Error processing arguments"},
    {"setAnimation past the last track the state takes", "state.setAnimation(5000, 'walk', true)", "undefined",
     "js_kite_spine_AnimationState_setAnimation : Error processing arguments"},
    {"addAnimation queues after the last entry",
     "var first = state.setAnimation(2, 'idle', true); var next = state.addAnimation(2, walk, false, 0.5);"
     " [first.getNext() === next, state.addAnimation(2, 'idle', true, 0).getAnimation().getName()].join()",
     "true,idle", ""},
    {"addAnimation with a delay as text", "state.addAnimation(2, walk, true, 'x')", "undefined",
     R"(\): wrong number of arguments: 4\n)"},
    {"addAnimation without an animation", "state.addAnimation(2, undefined, true, 0)", "undefined",
     "js_kite_spine_AnimationState_addAnimation : Error processing arguments"},
    {"setMix with animations and by names",
     "var mixes = state.getData(); var idle = data.findAnimation('idle'); mixes.setMix(walk, idle, 0.3);"
     " mixes.setMix('idle', 'walk', 0.2); [mixes.getMix(walk, idle), mixes.getMix(idle, walk)].join()",
     "0.3,0.2", ""},
    {"setMix with a duration as text", "mixes.setMix(walk, idle, 'x')", "undefined",
     R"(\): wrong number of arguments: 3\n\[ERROR\] Failed to invoke js_kite_spine_AnimationStateData_setMix)"},
    {"setMix without an animation", "mixes.setMix(null, walk, 1)", "undefined",
     "js_kite_spine_AnimationStateData_setMix : Error processing arguments"},
    {"getMix takes no names", "mixes.getMix('walk', walk)", "undefined",
     "js_kite_spine_AnimationStateData_getMix : Error processing arguments"},
    {"getMix without an animation", "mixes.getMix(null, walk)", "undefined",
     "js_kite_spine_AnimationStateData_getMix : Error processing arguments"},
    {"updateWorldTransform without arguments and with seven",
     "var tip = sk.findBone('tail3'); tip.updateWorldTransform(); tip.updateWorldTransform(1, 2, 0, 1, 1, 0, 0);"
     " sk.updateWorldTransform(); 'ok'",
     "ok", ""},
    {"updateWorldTransform with three", "tip.updateWorldTransform(1, 2, 3)", "undefined",
     R"(\): wrong number of arguments: 3\n\[ERROR\] Failed to invoke js_kite_spine_Bone_updateWorldTransform)"},
    {"updateWorldTransform with a bad seventh", "tip.updateWorldTransform(1, 2, 3, 4, 5, 6, 'x')", "undefined",
     R"(\): wrong number of arguments: 7\n)"},
    {"getAttachment by index and by name",
     "var body = sk.getAttachment(0, 'body'); [body instanceof spine.RegionAttachment, sk.getAttachment('body', 'body') === body,"
     " String(sk.getAttachment(true, 'body')), String(sk.getAttachment(-1, 'body'))].join()",
     "true,true,null,null", ""},
    {"getAttachment with one argument", "sk.getAttachment(0)", "undefined",
     R"(\): wrong number of arguments: 1\n\[ERROR\] Failed to invoke js_kite_spine_Skeleton_getAttachment)"},
    {"setSkin by name, by skin and none",
     "sk.setSkin('caped'); var a = sk.getSkin().getName(); sk.setSkin(data.findSkin('plain'));"
     " var b = sk.getSkin().getName(); sk.setSkin(null); [a, b, String(sk.getSkin())].join()",
     "caped,plain,null", ""},
    {"setSkin without an argument", "sk.setSkin()", "undefined", R"(\): wrong number of arguments: 0\n)"},
    {"containsPoint and intersectsSegment, both forms",
     "var bounds = helpers.makeBounds(sk); var poly = bounds.getPolygon(sk.findSlot('hitbox').getAttachment());"
     " [poly instanceof spine.Polygon, poly === bounds.getPolygon(sk.findSlot('hitbox').getAttachment()),"
     " bounds.containsPoint(poly, 1e6, 1e6), String(bounds.containsPoint(1e6, 1e6)),"
     " bounds.intersectsSegment(poly, 1e6, 1e6, 1e6 + 1, 1e6), String(bounds.intersectsSegment(1e6, 1e6, 1e6 + 1, 1e6)),"
     " String(bounds.getPolygon(null))].join()",
     "true,true,false,null,false,null,null", ""},
    {"containsPoint without a polygon", "bounds.containsPoint(null, 0, 0)", "undefined",
     "js_kite_spine_SkeletonBounds_containsPoint : Error processing arguments"},
    {"containsPoint with a coordinate as text", "bounds.containsPoint(1, 'x')", "undefined",
     R"(\): wrong number of arguments: 2\n)"},
    {"intersectsSegment with six", "bounds.intersectsSegment(poly, 1, 2, 3, 4, 5)", "undefined",
     R"(\): wrong number of arguments: 6\n)"},
    {"the box test converts everything", "bounds.aabbcontainsPoint(1, 'x')", "undefined",
     "js_kite_spine_SkeletonBounds_aabbcontainsPoint : Error processing arguments"},
};

// Leaves tracks 0, 1 and 2 of the shared state in place; the refused call for track 5000 adds
// none. The next table expects exactly three when it reads getTracks(), so a row here that used
// track 3 or above would change its result.
TEST_F(SpineBindingsTest, OverloadsChooseTheirForm) { kite::testing::expectCases(kOverloads, "overloads.js"); }

// Shows where unusual numbers end up: transform mode 2.9 becomes 2 and -1 becomes 0, mix blend
// 4294967295 reads back as -1, and order 4294967301, which is 2^32 + 5, as 5. Negative frame, slot
// and bone indexes are refused, and so is a frame past the last. The reference count has no floor:
// the copy starts at 0, stands at 1 after two references and one dereference, and at -1 after two
// more, still alive. Row order matters, since cp, rot, ev, tc and me carry over from row to row.
const kite::testing::ScriptCase kClasses[] = {
    {"bone hierarchy ends",
     "var root = sk.getRootBone(); var kids1 = root.getChildren(); var kids2 = root.getChildren();"
     " [String(root.getParent()), String(data.findBone('root').getParent()), sk.findBone('tail3').getChildren().length,"
     " kids1 !== kids2, kids1[0] === kids2[0]].join()",
     "null,null,0,true,true", ""},
    {"transform modes pass unchecked as unsigned numbers",
     "var tb = data.findBone('tail3'); var m0 = tb.getTransformMode(); tb.setTransformMode(2.9); var a = tb.getTransformMode();"
     " tb.setTransformMode(-1); var b = tb.getTransformMode(); tb.setTransformMode(m0); [a, b].join()",
     "2,0", ""},
    {"y-down is a static of the class",
     "[typeof spine.Bone.isYDown, typeof sk.findBone('hip').isYDown, spine.Bone.isYDown()].join()",
     "function,undefined,false", ""},
    {"a colour is its owner's, stored as set until clamped",
     "var c = sk.findSlot('body').getColor(); var same = c === sk.findSlot('body').getColor(); c.r = 0.1; var r = c.r;"
     " c.g = 2; c.b = -1; var chained = c.clamp() === c; var gb = [c.g, c.b].join(' '); c.r = 1; c.g = 1; c.b = 1;"
     " [same, r, chained, gb].join()",
     "true,0.10000000149011612,true,1 0", ""},
    {"a colour's channels are accessors on the prototype",
     "['r', 'g', 'b', 'a'].every(function (n) { return !c.hasOwnProperty(n) && n in spine.Color.prototype; })",
     "true", ""},
    {"a channel refuses what is no number", "c.r = 'x'; c.r", "1",
     R"(js_kite_spine_Color_set_r : Error processing new value\[ERROR\] Failed to invoke js_kite_spine_Color_set_r)"},
    {"clamp takes no argument", "c.clamp(1)", "undefined", "wrong number of arguments: 1, was expecting 0"},
    {"copies are of the receiver's kind and held by nobody",
     "var region = sk.findSlot('body').getAttachment(); var cp = region.copy();"
     " [cp !== region, cp instanceof spine.RegionAttachment, cp.getRefCount(),"
     " spine.Attachment.prototype.copy.call(mesh) instanceof spine.MeshAttachment,"
     " mesh.newLinkedMesh().getParentMesh() === (mesh.getParentMesh() || mesh)].join()",
     "true,true,0,true,true", ""},
    {"reference counts move by script only",
     "var n0 = cp.getRefCount(); cp.reference(); cp.reference(); cp.dereference(); var n1 = cp.getRefCount();"
     " cp.dereference(); cp.dereference(); [n0, n1, cp.getRefCount()].join()",
     "0,1,-1", ""},
    {"region corners and texture coordinates",
     "var off = cp.getOffset(); off[0] = 999; [cp.getOffset().length, cp.getUVs().length, cp.getOffset()[0] !== 999].join()",
     "8,8,true", ""},
    {"setUVs counts and converts all five", "cp.setUVs(0, 0, 1, 1)", "undefined",
     "wrong number of arguments: 4, was expecting 5"},
    {"setUVs refuses a coordinate as text", "cp.setUVs(0, 0, '1', 1, true)", "undefined",
     "js_kite_spine_RegionAttachment_setUVs : Error processing arguments"},
    {"paths as forced text", "cp.setPath(''); var a = JSON.stringify(cp.getPath()); cp.setPath(12.5); [a, cp.getPath()].join()",
     "\"\",12.5", ""},
    {"world vertices length truncates", "cp = mesh.copy(); cp.setWorldVerticesLength(7.9); cp.getWorldVerticesLength()", "7", ""},
    {"copyTo needs a target", "mesh.copyTo(null)", "undefined",
     "js_kite_spine_VertexAttachment_copyTo : Error processing arguments"},
    {"events and their definitions keep their objects",
     "var events = timelineOf(spine.EventTimeline); var ev = events.getEvents();"
     " [ev[0] === events.getEvents()[0], ev[0].getData() === data.findEvent(ev[0].getData().getName())].join()",
     "true,true", ""},
    {"a timeline is of its own class and its parents'",
     "var rot = timelineOf(spine.RotateTimeline); [rot instanceof spine.CurveTimeline, rot instanceof spine.Timeline,"
     " spine.Timeline.prototype.getPropertyId.call(rot) === rot.getPropertyId(),"
     " timelineOf(spine.ScaleTimeline) instanceof spine.TranslateTimeline].join()",
     "true,true,true,true", ""},
    {"setFrame writes a frame", "rot.setFrame(0, 0, 45); rot.getFrames()[1]", "45", ""},
    {"setFrame past the frames", "rot.setFrame(rot.getFrames().length, 0, 0)", "undefined",
     "js_kite_spine_RotateTimeline_setFrame : Error processing arguments"},
    {"setFrame before the first frame", "rot.setFrame(-1, 0, 0)", "undefined",
     "js_kite_spine_RotateTimeline_setFrame : Error processing arguments"},
    {"a curve past the last curve", "rot.getCurvePercent(rot.getFrameCount() - 1, 0.5)", "undefined",
     "js_kite_spine_CurveTimeline_getCurvePercent : Error processing arguments"},
    {"a curve percent that is NaN", "rot.getCurvePercent(0, NaN)", "undefined",
     "js_kite_spine_CurveTimeline_getCurvePercent : Error processing arguments"},
    {"setCurve counts", "rot.setCurve(0, 0, 0, 1)", "undefined", "wrong number of arguments: 4, was expecting 5"},
    {"attachment frames take forced names",
     "var at = timelineOf(spine.AttachmentTimeline); at.setFrame(0, 0, null); at.getAttachmentNames()[0]", "null", ""},
    {"an attachment timeline's slot index is a size", "at.setSlotIndex(true)", "undefined",
     "js_kite_spine_AttachmentTimeline_setSlotIndex : Error processing arguments"},
    {"slot and bone indexes from script are sizes",
     "var ct = timelineOf(spine.ColorTimeline); var slot = ct.getSlotIndex(); ct.setSlotIndex(2); var two = ct.getSlotIndex();"
     " ct.setSlotIndex(slot); [two, ct.getSlotIndex() === slot].join()",
     "2,true", ""},
    {"a colour timeline's slot index below zero", "ct.setSlotIndex(-1)", "undefined",
     "js_kite_spine_ColorTimeline_setSlotIndex : Error processing arguments"},
    {"a deform timeline's slot index below zero", "timelineOf(spine.DeformTimeline).setSlotIndex(-1)", "undefined",
     "js_kite_spine_DeformTimeline_setSlotIndex : Error processing arguments"},
    {"a rotate timeline's bone index below zero", "timelineOf(spine.RotateTimeline).setBoneIndex(-2)", "undefined",
     "js_kite_spine_RotateTimeline_setBoneIndex : Error processing arguments"},
    {"a two-colour timeline's slot index past an int", "timelineOf(spine.TwoColorTimeline).setSlotIndex(4294967296)", "undefined",
     "js_kite_spine_TwoColorTimeline_setSlotIndex : Error processing arguments"},
    {"an event frame needs an event", "events.setFrame(0, null)", "undefined",
     "js_kite_spine_EventTimeline_setFrame : Error processing arguments"},
    {"an event of another timeline is refused",
     "events.setFrame(0, timelineOf(spine.EventTimeline, other.findAnimation('walk')).getEvents()[0])", "undefined",
     "js_kite_spine_EventTimeline_setFrame : Error processing arguments"},
    {"an own event moves; the one it replaces is freed",
     "var moved = ev[1]; var replaced = ev[0]; events.setFrame(0, moved);"
     " [events.getFrames()[0] === moved.getTime(), events.getEvents()[0] === moved, replaced.getTime()].join()",
     "true,true,", "js_kite_spine_Event_getTime : Invalid Native Object"},
    {"a deform timeline's attachment",
     "var df = timelineOf(spine.DeformTimeline); df.setAttachment(null); String(df.getAttachment())", "null", ""},
    {"a deform attachment that is no object", "df.setAttachment(5)", "undefined",
     "js_kite_spine_DeformTimeline_setAttachment : Error processing arguments"},
    {"two-colour and transform timelines count their ids",
     "var tc = timelineOf(spine.TwoColorTimeline); var tt = timelineOf(spine.TransformConstraintTimeline);"
     " [tc.getPropertyId() - 234881024 === tc.getSlotIndex(), tt.getPropertyId() >= 167772160, tt.getFrameCount() > 0].join()",
     "true,true,true", ""},
    {"two-colour frames count", "tc.setFrame(0, 0, 1, 0.5, 0.25, 1, 0, 0)", "undefined",
     "wrong number of arguments: 8, was expecting 9"},
    {"mix blends pass truncated",
     "var me = state.getCurrent(0); me.setMixBlend(2.9); var a = me.getMixBlend(); me.setMixBlend(true); [a, me.getMixBlend()].join()",
     "2,1", ""},
    {"a mix blend past the names is kept as given", "me.setMixBlend(4294967295); me.getMixBlend()", "-1", ""},
    {"tracks past the last and before the first",
     "[String(state.getCurrent(99)), String(state.getCurrent(-1))].join()", "null,null", ""},
    {"a cleared track reads null",
     "state.clearTrack(0); var t = state.getTracks(); [t.length, String(t[0]), t[1] === state.getCurrent(1)].join()",
     "3,null,true", ""},
    {"empty animations", "state.setEmptyAnimation(3, 0).getAnimation().getName()", "<empty>", ""},
    {"an empty animation on a negative track", "state.setEmptyAnimation(-1, 0)", "undefined",
     "js_kite_spine_AnimationState_setEmptyAnimation : Error processing arguments"},
    {"an order keeps its low 32 bits",
     "var ikd = data.findIkConstraint('leg-ik'); var o0 = ikd.getOrder(); ikd.setOrder(4294967301); var o = ikd.getOrder();"
     " ikd.setOrder(o0); o",
     "5", ""},
    {"a constraint needs its target", "ik.setTarget(null)", "undefined",
     "js_kite_spine_IkConstraint_setTarget : Error processing arguments"},
    {"constraints keep their data and targets",
     "[ik.getData() === data.findIkConstraint('leg-ik'), sk.findPathConstraint('tail-follow').getTarget() instanceof spine.Slot,"
     " sk.findTransformConstraint('follow-world').getData() === data.findTransformConstraint('follow-world')].join()",
     "true,true,true", ""},
    {"a skin keeps what it is given",
     "var plain = data.findSkin('plain'); plain.setAttachment(0, 'extra', region); var kept = plain.getAttachment(0, 'extra') === region;"
     " plain.removeAttachment(0, 'extra'); [kept, String(plain.getAttachment(0, 'extra')), String(plain.getAttachment(99, 'x'))].join()",
     "true,null,null", ""},
    {"a skin refuses a negative slot index", "plain.getAttachment(-1, 'x')", "undefined",
     "js_kite_spine_Skin_getAttachment : Error processing arguments"},
    {"a skin refuses a slot index no skeleton has", "plain.setAttachment(70000, 'x', region)", "undefined",
     "js_kite_spine_Skin_setAttachment : Error processing arguments"},
    {"a skin entry needs an attachment", "plain.setAttachment(0, 'x', null)", "undefined",
     "js_kite_spine_Skin_setAttachment : Error processing arguments"},
    {"adding no skin", "plain.addSkin(null)", "undefined", "js_kite_spine_Skin_addSkin : Error processing arguments"},
    {"copying no skin", "plain.copySkin(undefined)", "undefined", "js_kite_spine_Skin_copySkin : Error processing arguments"},
    {"a bone is no skin", "plain.addSkin(sk.findBone('hip'))", "undefined",
     "js_kite_spine_Skin_addSkin : Error processing arguments"},
    {"names for a slot take strings only", "[plain.findNamesForSlot(0, []), plain.findAttachmentsForSlot(0, [region])].join()",
     ",", ""},
    {"names for a slot refuse a number", "plain.findNamesForSlot(0, [1])", "undefined",
     "js_kite_spine_Skin_findNamesForSlot : Error processing arguments"},
    {"a slot's attachment, deform and owners",
     "var muzzle = sk.findSlot('muzzle'); var shown = muzzle.getAttachment() instanceof spine.PointAttachment;"
     " muzzle.setAttachment(null); var cleared = String(muzzle.getAttachment()); muzzle.setToSetupPose();"
     " [shown, cleared, muzzle.getSkeleton() === sk, muzzle.getData() === data.findSlot('muzzle'),"
     " Array.isArray(muzzle.getDeform())].join()",
     "true,null,true,true,true", ""},
    {"slot data blend modes", "var bsd = data.findSlot('gem'); var b0 = bsd.getBlendMode(); bsd.setBlendMode(2); var b = bsd.getBlendMode(); bsd.setBlendMode(b0); b",
     "2", ""},
    {"skeleton data texts",
     "var h = data.getHash(); [h, data.getSkins().indexOf(data.findSkin('caped')) >= 0, data.getDefaultSkin() === data.findSkin('default')].join()",
     "showcase0001,true,true", ""},
    {"a pooled entry's object answers for the entry's next use",
     "var e4 = state.setAnimation(4, 'walk', false); state.clearTrack(4); var e5 = state.setAnimation(4, 'idle', false);"
     " [e4 === e5, e4.getAnimation().getName()].join()",
     "true,idle", ""},
    {"two-colour and transform frames are checked too",
     "[tc.setFrame(-1, 0, 1, 1, 1, 1, 0, 0, 0), tt.setFrame(tt.getFrameCount(), 0, 1, 1, 1, 1)].join()", ",",
     "js_kite_spine_TwoColorTimeline_setFrame : Error processing arguments(.|\\n)*"
     "js_kite_spine_TransformConstraintTimeline_setFrame : Error processing arguments"},
    {"constraint data of a skin are of their own class",
     "data.getSkins().every(function (skin) { return skin.getConstraints().every(function (c) {"
     " return c instanceof spine.IkConstraintData || c instanceof spine.PathConstraintData ||"
     " c instanceof spine.TransformConstraintData; }); })",
     "true", ""},
    {"vertex effects share only their empty parent",
     "var jitter = helpers.makeJitter(); var swirl = helpers.makeSwirl(); jitter.setJitterX(3); swirl.setAngle(90);"
     " [members(spine.VertexEffect) === '', jitter instanceof spine.VertexEffect, typeof swirl.setJitterX,"
     " jitter.getJitterX(), jitter.getJitterY(), swirl.getAngle()].join()",
     "true,true,undefined,3,2,1.5707963705062866", ""},
    {"a freed effect is no longer native", "helpers.freeEffects(); jitter.getJitterX()", "undefined",
     "js_kite_spine_JitterVertexEffect_getJitterX : Invalid Native Object"},
    {"skeleton lookups count", "sk.findBone()", "undefined", "wrong number of arguments: 0, was expecting 1"},
    {"setPosition converts both before it moves",
     "sk.setPosition(3, 4); sk.setPosition(1, 'x'); [sk.getX(), sk.getY()].join()", "3,4",
     "js_kite_spine_Skeleton_setPosition : Error processing arguments"},
};

// Has to come after the conversion and overload tests, whose globals and tracks it uses. Its rows
// also change the shared data for good: an own event moved to frame 0 frees the one it replaces,
// whose script object is then no longer native, while an event from the second load, other, is
// refused because that timeline does not own it. Clearing track 0 keeps getTracks() at length 3
// with null in the first place. A test added after this one finds the data changed.
TEST_F(SpineBindingsTest, ClassesReadAndChangeTheRuntime) { kite::testing::expectCases(kClasses, "classes.js"); }

}  // namespace
