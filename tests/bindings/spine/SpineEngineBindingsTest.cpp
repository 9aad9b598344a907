// The engine-side classes of the `spine` namespace seen from script: the module's full
// order, the renderer's constructor forms, the skeleton animation's tracks and listeners,
// the cache animation, the managers, the attach utilities and the effect delegate, and
// who owns what when script lets go of it.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "bindings/core/ModuleCallbacks.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/AutoreleasePoolStack.h"
#include "foundation/files/FileUtils.h"
#include "middleware/MiddlewareManager.h"
#include "scripting/jswrapper/CtorCreatedNativePtrMap.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/SeApi.h"
#include "spine/integration/SkeletonAnimation.h"
#include "spine/integration/SkeletonDataMgr.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "tests/bindings/spine/SpineFixtures.h"

namespace {

// The adapter's native-reference functions, counting the ties that are in force.
const char* const kPrelude = R"(
var jsb = { ties: 0, registerNativeRef: function (o, f) { jsb.ties++; }, unregisterNativeRef: function (o, f) { jsb.ties--; } };
var tex = new middleware.Texture2D(); tex.setRealTextureIndex(7);
var data = spine.initSkeletonData('hero', SHOWCASE_JSON, SHOWCASE_ATLAS, {'showcase.png': tex}, 1);
var Renderer = Object.getPrototypeOf(spine.SkeletonAnimation.prototype).constructor;
var log = [];
function hero() { var a = new spine.SkeletonAnimation(); a.initWithUUID('hero'); return a; }
)";

// One script engine serves the whole suite, and each table's script runs in its global scope. A
// `var` made in one row is therefore still there in later rows and later tests, and so are the
// prelude's `data`, `Renderer`, `log` and `jsb`. Rows lean on this: moving or removing one can
// break those after it that read its variables.
class SpineEngineBindingsTest : public ::testing::Test {
protected:
    // The steps depend on each other: the prelude calls into the registered modules and reads the
    // two fixture texts, so engine, globals and prelude must come in this order. A failed ASSERT
    // returns from here at once and the later steps are skipped.
    static void SetUpTestSuite() {
        kite::FileUtils* files = kite::FileUtils::getInstance();
        files->setSearchPaths({KITE_SPINE_FIXTURES});
        files->purgeCachedEntries();
        // The prelude needs both modules: it builds a `middleware.Texture2D` first and then hands
        // it to `spine.initSkeletonData` as the page of the atlas.
        ASSERT_TRUE(kite::testing::startEngineWith(registerMiddlewareModule, registerSpineModule,
                                                   register_all_spine_manual));
        // Both texts stay global after the prelude has used them, because the managers table
        // builds a second skeleton data, 'gone', from the same two.
        kite::testing::setGlobalString("SHOWCASE_JSON", kite::testing::spineFixture("showcase.json"));
        kite::testing::setGlobalString("SHOWCASE_ATLAS", kite::testing::spineFixture("showcase.atlas"));
        std::string errors;
        // The expected text is the value of the prelude's last expression statement, the
        // `setRealTextureIndex` call. The `var` and `function` declarations after it give a script
        // no value of their own.
        ASSERT_EQ(kite::testing::evalCapturing(kPrelude, "prelude.js", &errors), "undefined") << errors;
    }
    // The engine is cleaned up before the middleware manager is destroyed, so whatever the script
    // side lets go of during cleanup still finds the manager in place.
    static void TearDownTestSuite() {
        se::ScriptEngine::getInstance()->cleanup();
        kite::middleware::MiddlewareManager::destroyInstance();
    }

    // Runs a piece of script and hands back the value of its last expression. A failing script is
    // recorded with EXPECT, so the test carries on with whatever `out` holds. A returned object is
    // held from the native side: a test that wants it collected must first set the value to
    // undefined.
    static se::Value eval(const std::string& code) {
        se::Value out;
        EXPECT_TRUE(se::ScriptEngine::getInstance()->evalString(code.c_str(), -1, &out, "native.js")) << code;
        return out;
    }
    // Collects three times, since finalising one object can let go of others that only a later
    // pass can free. It leaves the autorelease pool alone; a test that counts what remains has to
    // clear that itself.
    static void collect() {
        for (int i = 0; i < 3; ++i) se::ScriptEngine::getInstance()->garbageCollect();
    }
};

// Own string keys are listed in the order they were created, so the expected text pins the order
// of registration as well as the names. A class that is added, dropped or registered at another
// place changes the list, and so does an entry point that no longer follows the last class.
TEST_F(SpineEngineBindingsTest, ModuleListsItsClassesInOrderThenTheEntryPoints) {
    std::string errors;
    EXPECT_EQ(kite::testing::evalCapturing("Object.getOwnPropertyNames(spine).join()", "shape.js", &errors),
              "Slot,AttachUtilBase,RealTimeAttachUtil,ConstraintData,Polygon,SkeletonCacheAnimation,Attachment,"
              "VertexAttachment,SkeletonDataMgr,VertexEffect,JitterVertexEffect,SkeletonCacheMgr,Timeline,"
              "CurveTimeline,IkConstraintTimeline,Skeleton,Animation,MeshAttachment,TranslateTimeline,ShearTimeline,"
              "AttachmentTimeline,PathConstraintMixTimeline,PathConstraintPositionTimeline,"
              "PathConstraintSpacingTimeline,SkeletonAnimation,IkConstraintData,SwirlVertexEffect,AnimationStateData,"
              "PointAttachment,AnimationState,TrackEntry,BoneData,ScaleTimeline,SkeletonData,PathAttachment,"
              "TransformConstraint,BoundingBoxAttachment,ClippingAttachment,DeformTimeline,SkeletonBounds,"
              "TransformConstraintData,ColorTimeline,PathConstraint,TransformConstraintTimeline,Bone,EventTimeline,"
              "TwoColorTimeline,Color,DrawOrderTimeline,RegionAttachment,IkConstraint,RotateTimeline,SlotData,"
              "CacheModeAttachUtil,Skin,VertexEffectDelegate,EventData,Event,PathConstraintData,initSkeletonRenderer,"
              "initSkeletonData,retainSkeletonData,disposeSkeletonData");
    // The result and the log are checked apart: the names could be right and something still have
    // been written while they were read.
    EXPECT_EQ(errors, "");
}

// Each row is a title, the script to run, its result as text and a pattern for what is logged.
// `r0` has no skeleton and `r1` is built from the loaded data; both are made in early rows and
// used by later ones. The renderer has no name in the module, so the prelude reaches its
// constructor through the prototype of `SkeletonAnimation`. A constructor call that fits no form
// still gives script an object, but one without a native: after five arguments, `getTimeScale`
// logs an invalid native object.
const kite::testing::ScriptCase kRenderer[] = {
    {"the renderer keeps no name of its own",
     "[spine.Skeleton !== Renderer, typeof Renderer.prototype.initWithUUID, typeof spine.Skeleton.prototype.initWithUUID].join()",
     "true,function,undefined", ""},
    {"a renderer without arguments has no skeleton and renders nothing",
     "var r0 = new Renderer(); r0.render(0); String(r0.getSkeleton())", "null", ""},
    {"a renderer or animation without a skeleton starts as nothing",
     "r0.initialize(); var a0 = new spine.SkeletonAnimation(); a0.initialize(); [String(r0.getSkeleton()), String(a0.getState())].join()",
     "null,null", ""},
    {"a renderer of the loaded data", "var r1 = new Renderer(data); r1.findBone('hip') instanceof spine.Bone", "true", ""},
    {"a renderer borrowing another's skeleton",
     "var r2 = new Renderer(r1.getSkeleton(), true); r2.getSkeleton() === r1.getSkeleton()", "true", ""},
    {"two file names are the atlas-file form", "String(new Renderer('missing.json', 'missing.atlas').getSkeleton())",
     "null", ""},
    {"no form of five", "new Renderer(1, 2, 3, 4, 5).getTimeScale()", "undefined",
     R"(\): wrong number of arguments: 5\n\[ERROR\] Failed to invoke js_kite_spine_SkeletonRenderer_constructor(.|\n)*js_kite_spine_SkeletonRenderer_getTimeScale : Invalid Native Object)"},
    {"no form fits a number", "new Renderer(5)", "[object Object]",
     R"(\): wrong number of arguments: 1\n\[ERROR\] Failed to invoke js_kite_spine_SkeletonRenderer_constructor)"},
    {"initWithSkeleton without a skeleton names four", "r0.initWithSkeleton()", "undefined",
     R"(wrong number of arguments: 0, was expecting 4\n\[ERROR\] Failed to invoke js_kite_spine_SkeletonRenderer_initWithSkeleton)"},
    {"updateRegion names six", "r1.updateRegion('body', null, {x: 0, y: 0, w: 1, h: 1}, {width: 1, height: 1}, {x: 0, y: 0})",
     "undefined", "wrong number of arguments: 5, was expecting 6"},
    {"updateRegion's rect needs w and h",
     "r1.updateRegion('body', null, {x: 0, y: 0, width: 1, height: 1}, {width: 1, height: 1}, {x: 0, y: 0}, 0)",
     "undefined",
     R"(^jsb: ERROR: File [^\n]*, Function: js_kite_spine_SkeletonRenderer_updateRegion\n)"
     R"(js_kite_spine_SkeletonRenderer_updateRegion : Error processing arguments 3\[ERROR\] Failed to invoke [^\n]*\n$)"},
    {"updateRegion's degrees must be a number",
     "r1.updateRegion('body', null, {x: 0, y: 0, w: 1, h: 1}, {width: 1, height: 1}, {x: 0, y: 0}, 'up')",
     "undefined", "js_kite_spine_SkeletonRenderer_updateRegion : Error processing arguments 6\\[ERROR\\] Failed"},
    {"updateRegion refused by an unbound renderer writes only the failure line",
     "r1.updateRegion('body', null, {x: 0, y: 0, w: 1, h: 1}, {width: 1, height: 1}, {x: 0, y: 0}, 0)",
     "undefined", R"(^\[ERROR\] Failed to invoke js_kite_spine_SkeletonRenderer_updateRegion, location: [^\n]*\n$)"},
    {"no debug data before a debug render", "String(r1.getDebugData())", "null", ""},
    {"the bounding box is a new rectangle",
     "var b = r1.getBoundingBox(); [typeof b.x, typeof b.width, b !== r1.getBoundingBox()].join()",
     "number,number,true", ""},
    {"setAttachment counts without an expectation", "r1.setAttachment('body')", "undefined",
     R"(\): wrong number of arguments: 1\n)"},
};

// The `updateRegion` rows walk through its checks in order. Five arguments fail on the count. With
// six, conversion reports the position counted from 1: the rect with `width` and `height` in place
// of `w` and `h` is argument 3, the text 'up' is argument 6. When all convert and the renderer
// itself refuses, only the failure line is logged, which the pattern pins with `^` and `$`. `new
// Renderer(5)` reports a wrong count of 1 although one argument is a valid number, because no
// one-argument form accepts a number.
TEST_F(SpineEngineBindingsTest, RendererFormsAndMembers) { kite::testing::expectCases(kRenderer, "renderer.js"); }

// Where a count is expected, the message names the longest form and not each accepted one:
// `addAnimation` takes three arguments, yet two are answered with "was expecting 4". In the mix
// row, 0.3 must come back as exactly "0.3"; a number that had passed through a 32-bit float would
// read 0.30000001192092896. The animations `a`, `b` and `c` live on from row to row with the
// tracks and listeners they were given.
const kite::testing::ScriptCase kAnimation[] = {
    // The leak checker at exit finds the replaced entries if the state's end loses them.
    {"entries that end while script holds the queue go with the state",
     "var held = hero(), names = held.getSkeleton().getData().getAnimations().map(function (x) { return x.getName(); });"
     " held.getState().disableQueue(); held.setAnimation(0, names[0], false); held.setAnimation(0, names[1], false);"
     " held.clearTracks(); held = null; names.length > 1",
     "true", ""},
    {"a skeleton animation answers the renderer's members and its own",
     "var a = hero(); [a instanceof Renderer, typeof a.setUseTint, typeof a.setAnimation, a.findBone('hip') instanceof spine.Bone].join()",
     "true,function,function,true", ""},
    {"tracks give entries, track 0 by default",
     "var e = a.setAnimation(0, 'walk', true); [e instanceof spine.TrackEntry, a.getCurrent() === e, a.getCurrent(0) === e].join()",
     "true,true,true", ""},
    {"getCurrent names one", "a.getCurrent(0, 1)", "undefined", "wrong number of arguments: 2, was expecting 1"},
    {"addAnimation with three queues with no delay", "a.addAnimation(0, 'idle', false).getDelay() >= 0", "true", ""},
    {"addAnimation names four", "a.addAnimation(0, 'idle')", "undefined", "wrong number of arguments: 2, was expecting 4"},
    {"mixes set through the skeleton animation keep the script's numbers",
     "var d = a.getSkeleton().getData(); a.setMix('walk', 'idle', 0.3);"
     " String(a.getState().getData().getMix(d.findAnimation('walk'), d.findAnimation('idle')))",
     "0.3", ""},
    {"addEmptyAnimation names three", "a.addEmptyAnimation(0)", "undefined",
     "wrong number of arguments: 1, was expecting 3"},
    {"a track index as text is refused", "a.setAnimation('x', 'walk', true)", "undefined",
     "js_kite_spine_SkeletonAnimation_setAnimation : Error processing arguments"},
    {"state-wide and entry listeners in their order",
     "log = []; var b = hero(); b.setEndListener(function (en) { log.push('end:' + en.getAnimation().getName() + ':' + (this === b)); });"
     " var eb = b.setAnimation(0, 'walk', false); b.setTrackEndListener(eb, function () { log.push('entry'); });"
     " b.clearTrack(0); log.join()",
     "entry,end:walk:true", ""},
    {"a listener that throws ends only its own call",
     "log = []; var c = hero(); c.setEndListener(function () { log.push('state'); });"
     " var ec = c.setAnimation(0, 'walk', false); c.setTrackEndListener(ec, function () { throw new Error('boom'); });"
     " c.clearTrack(0); log.join()",
     "state", "boom"},
    {"null clears a listener", "log = []; c.setEndListener(null); c.setAnimation(1, 'idle', false); c.clearTrack(1); log.length",
     "0", ""},
    {"a listener that replaces another undoes the old tie",
     "var t0 = jsb.ties; var f = function () {}; c.setEndListener(f); c.setEndListener(f); c.setEndListener(f);"
     " var t1 = jsb.ties; c.setEndListener(null); [t1 - t0, jsb.ties - t0].join()",
     "1,0", ""},
    {"an entry listener cleared by a number",
     "var t2 = jsb.ties; var ed = c.setAnimation(1, 'idle', true); c.setTrackEndListener(ed, function () {}); c.setTrackEndListener(ed, 5);"
     " jsb.ties - t2",
     "0", ""},
    {"an entry that is text is refused and sets nothing",
     "var t3 = jsb.ties; c.setTrackEndListener('entry', function () {}); jsb.ties - t3", "0",
     "js_kite_spine_SkeletonAnimation_setTrackEndListener : Error processing arguments"},
    {"the native-named complete setters", "c.setCompleteListenerNative(5)", "undefined", ""},
    {"the complete setter counts under its native name", "c.setTrackCompleteListenerNative(1)", "undefined",
     "js_kite_spine_SkeletonAnimation_setTrackCompleteListener"},
    {"create gives a new empty skeleton animation",
     "var made = spine.SkeletonAnimation.create(); [made instanceof spine.SkeletonAnimation, String(made.getSkeleton()), made !== spine.SkeletonAnimation.create()].join()",
     "true,null,true", ""},
    {"createWithJsonFile with a scale as text", "spine.SkeletonAnimation.createWithJsonFile('a.json', 'a.atlas', 'x')",
     "undefined", R"(\): wrong number of arguments: 3\n\[ERROR\] Failed to invoke js_kite_spine_SkeletonAnimation_createWithJsonFile)"},
    {"createWithJsonFile of missing files is still a skeleton animation",
     "spine.SkeletonAnimation.createWithJsonFile('missing.json', 'missing.atlas') instanceof spine.SkeletonAnimation", "true",
     ""},
    {"the global time scale", "spine.SkeletonAnimation.setGlobalTimeScale(1)", "undefined", ""},
    {"extend subclasses keep the native", "var S = function () {}; S.prototype = Object.create(spine.SkeletonAnimation.prototype);"
     " var s = new S(); s.ctor(); s.ctor(); s.getTimeScale()", "1", ""},
};

// Ties are compared as differences, because listeners from earlier rows are still tied. Setting
// the same function three times must leave one tie, so each replacement undoes the one before, and
// null then brings the count back: "1,0". That sum holds only because the row before has already
// cleared the end listener of `c`. For one ended track the entry's own listener is heard before
// the state-wide one, and an exception in the first does not keep the second from being called.
TEST_F(SpineEngineBindingsTest, SkeletonAnimationTracksAndListeners) {
    kite::testing::expectCases(kAnimation, "animation.js");
}

// A listener that re-initialises, empties or restarts its own skeleton animation lets go
// of the state whose queue is calling it: that state lives until the call that dispatched
// has returned, and what the call would hand back of it is null. A listener that sets
// another in its place frees the one running. The steps each listener was heard in, and
// whether the two entries set were handed back.
const char* const kReentryPrelude =
    "function reenter(kind, entryWide, act) {"
    "  var a = hero(), step = '', heard = [], first = null;"
    "  var setter = 'set' + (entryWide ? 'Track' : '') + kind.charAt(0).toUpperCase() + kind.slice(1) + 'Listener'"
    "    + (kind === 'complete' ? 'Native' : '');"
    "  function listen(f) { if (entryWide) { if (first) a[setter](first, f); } else a[setter](f); }"
    "  var listener = function () { heard.push(step); if (heard.length <= 3) act(a, listen); };"
    "  listen(listener);"
    "  step = 'set'; first = a.setAnimation(0, 'walk', false); listen(listener);"
    "  step = 'update'; for (var i = 0; i < 30; ++i) a.update(0.05);"
    "  step = 'replace'; var second = a.setAnimation(0, 'idle', false);"
    "  step = 'mix'; for (var i = 0; i < 30; ++i) a.update(0.05);"
    "  step = 'clear'; a.clearTracks();"
    "  return [heard.join(' '), first === null ? 'null' : 'entry', second === null ? 'null' : 'entry'].join();"
    "}"
    "function reinit(a) { a.initWithUUID('hero'); }"
    "function empty(a) { a.initWithJsonFile('missing.json', 'missing.atlas'); }"
    "function restart(a) { a.initialize(); }"
    "function relisten(a, listen) { listen(function () {}); }"
    "function ownData(a) { a.setAnimationStateData(a.getState().getData()); }";

// The first result field lists the steps in which the listener was heard, the other two whether
// each `setAnimation` gave an entry. Re-initialising from the start listener gives "set
// replace,null,null": each call loses its state while it runs, and no track is left for the
// updates in between. `relisten` is heard twice for another reason: `reenter` puts the listener
// back after the first call. Entry-wide listeners can be set only once an entry was returned, so
// they are never heard in "set". The `heard.length <= 3` test keeps a listener that triggers
// itself from recursing without end.
const kite::testing::ScriptCase kReentry[] = {
    {"re-initialised from its start listener", "reenter('start', false, reinit)", "set replace,null,null", ""},
    {"re-initialised from its event listener", "reenter('event', false, reinit)", "set,null,entry", ""},
    {"re-initialised from its complete listener", "reenter('complete', false, reinit)", "update,entry,entry", ""},
    {"re-initialised from its end listener", "reenter('end', false, reinit)", "mix,entry,entry", ""},
    {"re-initialised from its interrupt listener", "reenter('interrupt', false, reinit)", "replace,entry,null", ""},
    {"re-initialised from its dispose listener", "reenter('dispose', false, reinit)", "mix,entry,entry", ""},
    {"re-initialised from an entry's event listener", "reenter('event', true, reinit)", "update,entry,entry", ""},
    {"re-initialised from an entry's complete listener", "reenter('complete', true, reinit)", "update,entry,entry", ""},
    {"re-initialised from an entry's end listener", "reenter('end', true, reinit)", "mix,entry,entry", ""},
    {"re-initialised from an entry's dispose listener", "reenter('dispose', true, reinit)", "mix,entry,entry", ""},
    {"emptied from its start listener", "reenter('start', false, empty)", "set,null,null", ""},
    {"emptied from its event listener", "reenter('event', false, empty)", "set,null,null", ""},
    {"restarted from its start listener", "reenter('start', false, restart)", "set replace,null,null", ""},
    {"restarted from its interrupt listener", "reenter('interrupt', false, restart)", "replace,entry,null", ""},
    {"given its own state's data", "var own = hero(); ownData(own); own.setAnimation(0, 'walk', true); own.update(0.1);"
     " own.getState().getData() !== null", "true", ""},
    {"given its own state's data from its start listener", "reenter('start', false, ownData)", "set replace,null,null", ""},
    {"a start listener that sets another", "reenter('start', false, relisten)", "set replace,entry,entry", ""},
    {"an event listener that sets another", "reenter('event', false, relisten)", "set update,entry,entry", ""},
    {"an entry's end listener that sets another", "reenter('end', true, relisten)", "mix,entry,entry", ""},
};

// Each call to `reenter` plays the same script: set 'walk', update 30 times by 0.05 (1.5 seconds),
// replace it with 'idle', update as long again, then clear. Every kind of listener gets a step in
// which it can fire, and the step names in the result show where it did.
TEST_F(SpineEngineBindingsTest, ListenersThatReinitialiseTheirSkeletonAnimation) {
    std::string errors;
    // The rows call functions that this prelude defines, so it must run first. It holds nothing
    // but function declarations, which is why its value is undefined.
    ASSERT_EQ(kite::testing::evalCapturing(kReentryPrelude, "reentry.js", &errors), "undefined") << errors;
    kite::testing::expectCases(kReentry, "reentry.js");
    // The animations made inside `reenter` are unreachable once it returns. Collecting here
    // finalises them, and the entries and states replaced during a callback, within the test that
    // made them and not in a later one.
    collect();
}

// Rows share `k`, which plays the data the prelude loaded as 'hero'. The class does not inherit
// from the renderer: its prototype sits directly on `Object.prototype`, hence no `initWithUUID`.
// Its listeners receive the animation's name, where those of a skeleton animation receive a track
// entry. As with that class, a replaced listener gives up its tie, and here undefined clears one.
// An attach util must be the cache-mode kind; the real-time kind is refused when the argument is
// converted, and null is accepted.
const kite::testing::ScriptCase kCache[] = {
    {"a cache animation answers only its own members",
     "var k = new spine.SkeletonCacheAnimation('hero', true); [typeof k.initWithUUID, typeof k.setAnimation, Object.getPrototypeOf(spine.SkeletonCacheAnimation.prototype) === Object.prototype].join()",
     "undefined,function,true", ""},
    {"fewer than two arguments bind nothing", "new spine.SkeletonCacheAnimation('hero').getTimeScale()", "undefined",
     R"(wrong number of arguments: 1, was expecting 2\n\[ERROR\] Failed to invoke js_kite_spine_SkeletonCacheAnimation_constructor(.|\n)*Invalid Native Object)"},
    {"bones by name, one object each", "[String(k.findBone('nope')), k.findBone('hip') === k.findBone('hip')].join()",
     "null,true", ""},
    {"addAnimation names three", "k.addAnimation('walk', true, 0, 1)", "undefined",
     "wrong number of arguments: 4, was expecting 3"},
    {"setAttachment counts without an expectation", "k.setAttachment('a', 'b', 'c')", "undefined",
     R"(\): wrong number of arguments: 3\n)"},
    {"listeners hear the name with the cache animation as this",
     "log = []; k.setStartListener(function (name) { log.push(name + ':' + (this === k)); }); k.setAnimation('walk', false);"
     " k.update(1 / 60); log.join()",
     "walk:true", ""},
    {"a listener replaced leaves one tie",
     "var u0 = jsb.ties; k.setEndListener(function () {}); k.setEndListener(function () {}); var u1 = jsb.ties;"
     " k.setEndListener(undefined); [u1 - u0, jsb.ties - u0].join()",
     "1,0", ""},
    {"the attach util must read cached frames", "k.setAttachUtil(new spine.RealTimeAttachUtil())", "undefined",
     "js_kite_spine_SkeletonCacheAnimation_setAttachUtil : Error processing arguments"},
    {"a cache-mode util is taken", "k.setAttachUtil(new spine.CacheModeAttachUtil()); k.setAttachUtil(null)", "undefined",
     ""},
    {"a colour that is no object", "k.setColor(5)", "undefined", "Convert parameter to Color4B failed!"},
};

TEST_F(SpineEngineBindingsTest, CacheAnimation) { kite::testing::expectCases(kCache, "cache.js"); }

// `m1` stays in a global, so the data manager remains held and `getInstance` keeps answering with
// the same object. In the destroy callback row, the texture of 'gone' has index 5 while the
// prelude's has 7, so "5:true" shows that only the disposed data's texture was reported. Clearing
// the callback must also return its tie.
const kite::testing::ScriptCase kManagers[] = {
    {"one data manager while it is held",
     "var m1 = spine.SkeletonDataMgr.getInstance(); m1 === spine.SkeletonDataMgr.getInstance()", "true", ""},
    {"a constructed data manager is its own", "var own = new spine.SkeletonDataMgr(1, 2); own !== m1", "true", ""},
    {"the destroy callback hears each texture index with the manager as this",
     "log = []; var d0 = jsb.ties; m1.setDestroyCallback(function (i) { log.push(i + ':' + (this === m1)); });"
     " var t5 = new middleware.Texture2D(); t5.setRealTextureIndex(5);"
     " spine.initSkeletonData('gone', SHOWCASE_JSON, SHOWCASE_ATLAS, {'showcase.png': t5}, 1); spine.disposeSkeletonData('gone');"
     " m1.setDestroyCallback(null); [log.join(), jsb.ties - d0].join()",
     "5:true,0", ""},
    {"the destroy callback counts", "m1.setDestroyCallback()", "undefined",
     "wrong number of arguments: 0, was expecting 1"},
    {"no class stands for a cache", "spine.SkeletonCacheMgr.getInstance().buildSkeletonCache('hero')", "null",
     R"(\[ERROR\] Failed to invoke js_kite_spine_SkeletonCacheMgr_buildSkeletonCache)"},
    {"destroying the cache manager unbinds its objects",
     "var c1 = spine.SkeletonCacheMgr.getInstance(); spine.SkeletonCacheMgr.destroyInstance(); c1.removeSkeletonCache('hero')",
     "undefined", "js_kite_spine_SkeletonCacheMgr_removeSkeletonCache : Invalid Native Object"},
    {"a new cache manager after destroying", "var c2 = spine.SkeletonCacheMgr.getInstance(); c2.removeSkeletonCache('x'); c2 !== c1",
     "true", ""},
    {"destroying twice", "spine.SkeletonCacheMgr.destroyInstance(); spine.SkeletonCacheMgr.destroyInstance()",
     "undefined", ""},
    {"attach utils answer through the base",
     "var util = new spine.RealTimeAttachUtil(); util.associateAttachedNode(undefined, undefined);"
     " [util instanceof spine.AttachUtilBase, spine.AttachUtilBase.prototype.hasOwnProperty('associateAttachedNode')].join()",
     "true,true", ""},
    {"an attached node that is no object", "util.associateAttachedNode(null, 5)", "undefined",
     "js_kite_spine_AttachUtilBase_associateAttachedNode : Error processing arguments"},
};

// Destroying the cache manager leaves `c1` in script but without a native, so its calls fail
// cleanly with a log line, and the next `getInstance` gives a different object. Attach util errors
// name `AttachUtilBase` even when called on a `RealTimeAttachUtil`, because the method lives on
// the base prototype.
TEST_F(SpineEngineBindingsTest, ManagersAndAttachUtils) { kite::testing::expectCases(kManagers, "managers.js"); }

// The delegate `dg` has one effect at a time, and each successful init replaces it. The general
// getter and the getter of the matching kind return the same script object, the other kind's
// getter returns null. Once `j2` is made, `j1` has lost its native: `getJitterX` gives undefined,
// which `join` writes as nothing, hence the expected "true,".
const kite::testing::ScriptCase kDelegate[] = {
    {"a new delegate has no effect",
     "var dg = new spine.VertexEffectDelegate(); [dg.getEffectType(), String(dg.getVertexEffect())].join()", "none,null", ""},
    {"a jitter effect",
     "var j = dg.initJitter(1, 2); [dg.getEffectType(), dg.getJitterVertexEffect() === j, dg.getVertexEffect() === j,"
     " String(dg.getSwirlVertexEffect()), j.getJitterY()].join()",
     "jitter,true,true,null,2", ""},
    {"a swirl effect", "dg.initSwirlWithPow(50, 2) instanceof spine.SwirlVertexEffect && dg.getVertexEffect() instanceof spine.SwirlVertexEffect",
     "true", ""},
    {"a replaced effect's object is no longer native",
     "var j1 = dg.initJitter(1, 2); var j2 = dg.initJitter(3, 4); [j1 !== j2, j1.getJitterX()].join()", "true,",
     "js_kite_spine_JitterVertexEffect_getJitterX : Invalid Native Object"},
    {"a radius as text leaves the effect",
     "dg.initSwirlWithPowOut('x', 2); [dg.getEffectType(), dg.getVertexEffect() === j2].join()", "jitter,true",
     "js_kite_spine_VertexEffectDelegate_initSwirlWithPowOut : Error processing arguments"},
    {"clear", "dg.clear(); dg.clear(); [dg.getEffectType(), String(dg.getVertexEffect())].join()", "none,null", ""},
    {"init counts", "dg.initJitter(1)", "undefined", "wrong number of arguments: 1, was expecting 2"},
};

// The row with a radius given as text shows that arguments are converted before the current effect
// is touched: the call fails and `j2` is still in force. Clearing an already empty delegate is
// allowed.
TEST_F(SpineEngineBindingsTest, VertexEffectDelegate) { kite::testing::expectCases(kDelegate, "delegate.js"); }

// What collection gives back: one reference per script object, managers made by script
// deleted, and no listener of a collected skeleton called while its tracks are cleared.
TEST_F(SpineEngineBindingsTest, CollectionGivesBackWhatScriptHeld) {
    // The animation is now held twice, by the script global `keep` and by this value. Both have to
    // go before a collection can take the script object.
    se::Value held = eval("var keep = hero(); keep");
    auto* kept = static_cast<spine::SkeletonAnimation*>(held.toObject()->getPrivateData());
    // This reference keeps the native alive after its script object is collected; without it,
    // reading the count further down would touch freed memory.
    kept->retain();
    // Two references: one belongs to the script object, the other was just taken by the test.
    EXPECT_EQ(kept->referenceCount(), 2);
    se::Value manager = eval("new spine.SkeletonDataMgr()");
    // Kept as a bare address, used only as a key into the map. The manager it points to is
    // expected to be deleted later, so it must not be dereferenced after the collection.
    void* managerNative = manager.toObject()->getPrivateData();
    // An entry here marks a native that script made with `new`. It is checked first, so that its
    // absence later means it was removed and not that it never existed.
    EXPECT_NE(se::CtorCreatedNativePtrMap::find(managerNative), se::CtorCreatedNativePtrMap::end());
    // `gone` is local to the function and unreachable as soon as that returns, with a looping
    // track still set and three listeners in place: end, dispose and the entry's own end. `log` is
    // emptied first, since earlier tables wrote to it, and `keep` is dropped in the same script.
    eval("log = []; (function () { var gone = hero(); gone.setAnimation(0, 'walk', true);"
         " gone.setEndListener(function () { log.push('end'); }); gone.setDisposeListener(function () { log.push('dispose'); });"
         " gone.setTrackEndListener(gone.getCurrent(), function () { log.push('entry end'); }); })();"
         " keep = null;");
    // Drops the native-side holds on both script objects; while either value still held its
    // object, the collection below could not finalise it.
    held.setUndefined();
    manager.setUndefined();
    collect();
    // Only the reference taken by this test may remain. A count of 2 would mean the script object
    // never gave its own back, 0 or less that it gave back more than it had.
    EXPECT_EQ(kept->referenceCount(), 1) << "the script object's one reference, given back";
    EXPECT_EQ(se::CtorCreatedNativePtrMap::find(managerNative), se::CtorCreatedNativePtrMap::end());
    // Any listener called while the tracks of `gone` were cleared would have left its word in the
    // log.
    EXPECT_EQ(eval("log.join()").toStringForce(), "");
    // Gives up the last expected reference, so `kept` must not be used from here on.
    kept->release();
    // Deleting the manager that script constructed must not take the shared instance with it.
    EXPECT_NE(spine::SkeletonDataMgr::getInstance(), nullptr) << "the process-wide manager stays";
}

// Skeletons made and dropped in a loop, their slots and bones read from script: the
// runtime frees each skeleton's slots in one block, and a script object left paired with
// a freed slot's address stood for whatever the next skeleton placed there (its bones
// came back as slots). Every object read must be of its own class, and once everything
// is dropped and collected the map is as it was.
TEST_F(SpineEngineBindingsTest, DroppedSkeletonsLeaveNoScriptObjectBehind) {
    // What earlier tests left behind is cleared before counting. If it went away during the loop
    // instead, the map would end smaller than it began and the final comparison would fail. The
    // collection comes first, so that the pool is emptied after script has let go of its objects.
    collect();
    kite::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    const size_t pairedAtStart = se::NativePtrToSeObjectMap::size();
    // Reading the draw order, the bones and each slot's colour pairs a script object with many
    // small parts of a skeleton. All of them are reachable only from inside `readOne`, so they can
    // be collected once it returns. `stale` counts objects that answer as another class and is
    // never reset, so one mismatch in any round is enough to fail.
    eval("var stale = 0; function readOne() { var sk = hero().getSkeleton();"
         " sk.getDrawOrder().forEach(function (s) { if (!(s instanceof spine.Slot)) stale++; });"
         " sk.getBones().forEach(function (b) { if (!(b instanceof spine.Bone) || typeof b.getA !== 'function') stale++; });"
         " sk.getSlots().forEach(function (s) { if (!(s.getColor() instanceof spine.Color)) stale++; }); }");
    constexpr int kSkeletons = 2000;
    // 2000 skeletons in rounds of 50 make 40 rounds. Each round's skeletons are let go before the
    // next is made, which gives new ones the chance to land on addresses just freed; keeping all
    // 2000 alive until the end would not exercise that.
    constexpr int kPerRound = 50;
    for (int made = 0; made < kSkeletons; made += kPerRound) {
        eval("for (var i = 0; i < " + std::to_string(kPerRound) + "; ++i) readOne();");
        collect();
        // Script's references are gone after the collection; clearing the pool drops those still
        // waiting in it, so that the skeletons are really freed before the next round.
        kite::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    EXPECT_EQ(eval("stale").toInt32(), 0);
    collect();
    kite::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    // Equality catches both directions: a larger map means pairs outlived their natives, a smaller
    // one that pairs were removed which existed before the loop.
    EXPECT_EQ(se::NativePtrToSeObjectMap::size(), pairedAtStart);
}

}  // namespace
