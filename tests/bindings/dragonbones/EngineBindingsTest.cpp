// The engine-side `dragonBones` classes seen from script: the factory singleton and its
// shared clock, displays and their event callback, slots, atlases over middleware
// textures, frame-cache displays with their manager, and the attach utilities.
#include <string>

#include <gtest/gtest.h>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "dragonbones/integration/ArmatureCacheMgr.h"
#include "dragonbones/integration/KiteFactory.h"
#include "foundation/AutoreleasePool.h"
#include "scripting/jswrapper/SeApi.h"
#include "tests/bindings/core/ScriptCaseTable.h"

namespace {

namespace kb = kite::bindings;
using kite::testing::ScriptCase;

// One bone with an image slot on the 16 x 16 region "sq", a nested armature shown in a
// second slot, and a one-frame animation that plays once ("once") or loops ("loop").
const char* const kData = R"({"frameRate":30,"name":"eng","version":"5.5","compatibleVersion":"5.5",
"armature":[{"type":"Armature","frameRate":30,"name":"hero",
 "bone":[{"name":"root"},{"name":"arm","parent":"root","transform":{"x":10,"y":4}}],
 "slot":[{"name":"body","parent":"root"},{"name":"held","parent":"arm"}],
 "skin":[{"slot":[{"name":"body","display":[{"name":"sq"}]},
                  {"name":"held","display":[{"type":"armature","name":"gem"}]}]}],
 "animation":[{"name":"once","duration":3,"playTimes":1},{"name":"loop","duration":3,"playTimes":0}]},
 {"type":"Armature","frameRate":30,"name":"gem","bone":[{"name":"root"}],
 "slot":[{"name":"g","parent":"root"}],"skin":[{"slot":[{"name":"g","display":[{"name":"sq"}]}]}],
 "animation":[{"name":"spin","duration":2}]}]})";
// Kept apart from kData because kPrelude exposes it to script as ATLAS, which later rows parse
// again under other names such as 'e2'. It is pasted between single quotes there, so the text must
// hold no apostrophe or backslash. The region name "sq" has to match the display name in kData, or
// the image slots find no texture.
const char* const kAtlas =
    R"({"name":"eng","imagePath":"eng.png","width":32,"height":32,"SubTexture":[{"name":"sq","x":0,"y":0,"width":16,"height":16}]})";

// An empty tag that gives bindClass a class to hang the helper functions on. With no constructor
// and no finalizer bound, it serves only as a holder for static functions.
struct Helpers {};
// Empties the current autorelease pool at once, dropping the references it still holds. Without
// this a row that gives up a display could not tell a reference kept by the pool from one kept by
// the armature.
void clearAutoreleasePool() { kite::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear(); }
// Forces a collection from inside a row. The row must first let go of its own references, by
// setting the variable to null or by creating the object inside a function that has returned;
// otherwise the object stays reachable and the row proves nothing.
void collectGarbage() { se::ScriptEngine::getInstance()->garbageCollect(); }

// At namespace scope because HelperModule stores its address in a constexpr member, and such an
// address is a constant expression only for an object with static storage.
constexpr kb::SourceFile kTestSource = kb::sourceFile("tests/EngineBindingsTest.cpp");

// Compile-time settings, passed as a template argument to both bindClass and registerModule.
// Script reaches the helpers as helpers.eng: the first part is the name here, the second the
// string given to bindClass. kPrelude spells out that path for its H alias, so a rename must be
// made in both places.
struct HelperModule {
    static constexpr const char* name = "helpers";
    static constexpr const char* prefix = "js_helpers_";
    static constexpr const kb::SourceFile* source = &kTestSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Root;
};

// Must stay constexpr, since registerModule takes it as a template argument. The strings in the
// rows are the names script calls, as in H.collectGarbage(), and are independent of the C++
// function names.
constexpr auto kHelpers = kb::bindClass<HelperModule, Helpers>("eng", kb::noConstructor, kb::noFinalizer)
    .rows(kb::staticFunction("clearAutoreleasePool", &clearAutoreleasePool),
          kb::staticFunction("collectGarbage", &collectGarbage));

// Wraps the template call in an ordinary function, so that its address can be handed to
// startEngineWith next to the other modules' registration functions.
bool registerHelpers(se::Object* global) { return kb::registerModule<HelperModule, kHelpers>(global); }

// The start-up scripts' tie of a callback to its object, recorded for the rows.
const std::string kPrelude = std::string(R"(
var db = dragonBones, H = helpers.eng, tied = [], ATLAS = ')") + kAtlas + R"(';
jsb = typeof jsb === 'undefined' ? {} : jsb;
jsb.registerNativeRef = function (owner, target) { tied.push([owner, target]); };
jsb.unregisterNativeRef = function () {};
function factory() {
  var f = db.KiteFactory.getInstance();
  if (!f.getDragonBonesData('eng')) {
    f.parseDragonBonesData(')" + kData + R"(', 'eng');
    f.parseTextureAtlasData(ATLAS, new middleware.Texture2D(), 'eng');
  }
  return f;
}
function hero() { return factory().buildArmatureDisplay('hero', 'eng', '', 'eng'); }
)";

// Works on its own copy and swaps each newline for a space. kData contains raw newlines and
// kPrelude pastes it into a single-quoted script string, which may not span lines. Since the whole
// prelude becomes one line, every statement in it needs its semicolon, and a // comment inside it
// would swallow all that follows.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    return text;
}

// One engine serves the whole suite, so script globals, the factory singleton and the clock's time
// scale carry over from one test to the next. Rows therefore get their data through factory(),
// which parses again if 'eng' is gone, and the row that changes the time scale sets it back to 1.
class EngineBindingsTest : public ::testing::Test {
protected:
    // Called by the test framework before the first test and again by hand in the restart test, so
    // it must also work right after a cleanup and may not rely on anything left from an earlier
    // engine.
    static void SetUpTestSuite() {
        // A failed start returns from here, so the prelude is not evaluated without an engine.
        ASSERT_TRUE(kite::testing::startEngineWith(registerMiddlewareModule, registerDragonBonesModule,
                                                   register_all_dragonbones_manual, &registerHelpers));
        std::string errors;
        // Has to follow the registrations: the prelude reads dragonBones and helpers.eng as it
        // runs. It only defines factory() and hero() without calling them, which leaves the
        // singleton uncreated for the first row of kFactory.
        kite::testing::evalCapturing(oneLine(kPrelude), "prelude.js", &errors);
        ASSERT_EQ(errors, "");
    }
    // Cleans up whichever engine is running. The restart test cleans the first one itself and
    // starts a second, and it is that second one that ends here.
    static void TearDownTestSuite() { se::ScriptEngine::getInstance()->cleanup(); }
};

// Each row gives a name, a script, the text of its final value and the error it should report. The
// first row expects isInit() to be false at its start, so it must come before any row that creates
// the singleton. Its four values are read at the start, after a plain new, after getInstance() and
// after destroyFactory(): false,false,true,false. Rows that destroy the singleton also drop its
// parsed data, which the next factory() call loads again.
const ScriptCase kFactory[] = {
    {"isInit before, after getInstance, after destroyFactory, and new leaves it false",
     "var r = [db.KiteFactory.isInit()]; var n = new db.KiteFactory(); r.push(db.KiteFactory.isInit()); n = null; "
     "db.KiteFactory.getInstance(); r.push(db.KiteFactory.isInit()); db.KiteFactory.destroyFactory(); "
     "r.push(db.KiteFactory.isInit()); r.join()",
     "false,false,true,false", ""},
    {"getInstance twice is one object", "db.KiteFactory.getInstance() === db.KiteFactory.getInstance()", "true", ""},
    {"the clock's time scale is seen on every factory",
     "var a = db.KiteFactory.getInstance(), b = new db.KiteFactory(); var r = [a.getTimeScale()]; "
     "b.setTimeScale(0.5); r.push(a.getTimeScale()); a.setTimeScale(1); r.join()",
     "1,0.5", ""},
    {"buildArmatureDisplay needs a name", "String(factory().buildArmatureDisplay())", "undefined",
     "wrong number of arguments: 0, was expecting 4"},
    {"parseTextureAtlasData needs two", "String(factory().parseTextureAtlasData('x'))", "undefined",
     "wrong number of arguments: 1, was expecting 4"},
    {"removeDragonBonesDataByUUID takes at most two", "String(factory().removeDragonBonesDataByUUID('a', true, 1))",
     "undefined", "wrong number of arguments: 3, was expecting 2"},
    {"parseTextureAtlasData takes only a texture",
     "String(factory().parseTextureAtlasData('{}', new db.RealTimeAttachUtil(), 'bad'))", "undefined",
     "js_kite_dragonbones_BaseFactory_parseTextureAtlasData : Error processing arguments"},
    {"an atlas over a texture", "var t = factory().parseTextureAtlasData(ATLAS, new middleware.Texture2D(), 'e2'); "
     "[t instanceof db.KiteTextureAtlasData, t.getRenderTexture() instanceof middleware.Texture2D].join()",
     "true,true", ""},
    {"add refuses null", "String(factory().add(null))", "undefined",
     "js_kite_dragonbones_KiteFactory_add : Error processing arguments"},
    {"remove refuses undefined", "String(factory().remove(undefined))", "undefined",
     "js_kite_dragonbones_KiteFactory_remove : Error processing arguments"},
    {"getDragonBones gives undefined", "String(factory().getDragonBones())", "undefined", ""},
    {"getClock is the shared clock", "db.KiteFactory.getClock() instanceof db.WorldClock", "true", ""},
    {"a destroyed singleton's object is unbound",
     "var old = factory(); db.KiteFactory.destroyFactory(); var r = String(old.getTimeScale()); "
     "[r, db.KiteFactory.getInstance() !== old].join()",
     "undefined,true", "js_kite_dragonbones_KiteFactory_getTimeScale : Invalid Native Object"},
};

// Has to run before the other tables: they create the factory through factory() or hero(), and the
// opening row here needs it not to exist yet.
TEST_F(EngineBindingsTest, Factory) { kite::testing::expectCases(kFactory, "factory.js"); }

// The error column is a pattern, as the (.|\n)* between two expected messages shows. In the clock
// row, 'once' lasts 3 frames at 30 per second, 0.1 s, and ten updates of 0.05 s cover 0.5 s, so it
// both starts and completes. The _ctor row deletes its hook, or later new calls would run it too.
// The two dispose rows differ on purpose: with a factory, the armature is unbound after a further
// update(); once the factory is destroyed, dispose() alone is enough.
const ScriptCase kDisplays[] = {
    {"a built display and its armature",
     "var d = hero(); [d instanceof db.KiteArmatureDisplay, d.armature() === d.armature(), "
     "d.armature().getDisplay() === d, typeof d.getArmature, d.getRootDisplay() === d].join()",
     "true,true,true,undefined,true", ""},
    {"create makes a new display each call", "db.KiteArmatureDisplay.create() !== db.KiteArmatureDisplay.create()",
     "true", ""},
    {"new calls _ctor with the arguments",
     "var seen; db.KiteArmatureDisplay.prototype._ctor = function (a, b) { seen = [this instanceof "
     "db.KiteArmatureDisplay, a, b].join(); }; new db.KiteArmatureDisplay(1, 2); "
     "delete db.KiteArmatureDisplay.prototype._ctor; seen",
     "true,1,2", ""},
    {"no debug data before debug output", "String(hero().getDebugData())", "null", ""},
    {"dispose takes at most one", "String(hero().dispose(1, 2))", "undefined",
     "wrong number of arguments: 2, was expecting 1"},
    {"events reach the callback only for recorded types, with the display as this",
     "var d = hero(), got = []; d.setDBEventCallback(function (e) { got.push([this === d, e]); }); "
     "d.dispatchDBEvent('complete', null); d.addDBEventListener('complete', undefined); d.dispatchDBEvent('complete', null); "
     "got.map(function (g) { return g[0] + ':' + String(g[1]); }).join()",
     "true:null", ""},
    {"the callback is tied to the display",
     "var d = hero(), f = function () {}; tied = []; d.setDBEventCallback(f); [tied.length, tied[0][0] === d, "
     "tied[0][1] === f].join()",
     "1,true,true", ""},
    {"removal goes by type alone",
     "var d = hero(), n = 0; d.setDBEventCallback(function () { ++n; }); d.addDBEventListener('start', function () {}); "
     "d.removeDBEventListener('start', function () {}); d.dispatchDBEvent('start', null); "
     "[n, d.hasDBEventListener('start')].join()",
     "0,false", ""},
    {"setDBEventCallback(null) silences",
     "var d = hero(), n = 0; d.addDBEventListener('start', null); d.setDBEventCallback(function () { ++n; }); "
     "d.setDBEventCallback(null); d.dispatchDBEvent('start', null); n",
     "0", ""},
    {"the clock's events in order",
     "var f = factory(), d = hero(), got = []; ['start', 'complete'].forEach(function (t) { d.addDBEventListener(t, null); }); "
     "d.setDBEventCallback(function (e) { got.push(e.type); }); f.add(d.armature()); "
     "d.getAnimation().play('once', 1); for (var i = 0; i < 10; ++i) f.update(0.05); f.remove(d.armature()); got.join()",
     "start,complete", ""},
    {"setColor refuses a number", "String(hero().setColor(3))", "undefined",
     "Convert parameter to Color4B failed!(.|\\n)*js_kite_dragonbones_KiteArmatureDisplay_setColor : Error processing arguments"},
    {"dbClear from script leaves the display to its armature until the runtime clears it",
     "var d = hero(), arm = d.armature(); d.dbClear(); var r = [String(d.getArmature)]; d = null; "
     "H.clearAutoreleasePool(); H.collectGarbage(); H.collectGarbage(); arm.dispose(); factory().update(0.1); "
     "r.push(String(arm.getDisplay())); r.join()",
     "undefined,undefined", "js_kite_dragonbones_Armature_getDisplay : Invalid Native Object"},
    {"an armature disposed after its factory was destroyed goes straight back to its pool",
     "var d = hero(), arm = d.armature(); d.getAnimation().play('loop', 0); db.KiteFactory.destroyFactory(); "
     "d.getAnimation().stop('loop'); d.getAnimation().advanceTime(0.1); arm.dispose(); String(arm.getDisplay())",
     "undefined", "js_kite_dragonbones_Armature_getDisplay : Invalid Native Object"},
    {"convertToRootSpace of a top armature", "var p = hero().convertToRootSpace({x: 3, y: 4}); [p.x, p.y].join()", "3,4",
     ""},
};

// One row destroys the factory midway, so rows build a fresh display with hero() instead of
// sharing one from an earlier row.
TEST_F(EngineBindingsTest, ArmatureDisplays) { kite::testing::expectCases(kDisplays, "display.js"); }

// As the frame's middleware update does it: no script below the callbacks.
TEST_F(EngineBindingsTest, AThrowInTheCallbackIsReportedAndTheClockGoesOn) {
    std::string errors;
    // f, d and got are script globals, because the second evaluation below reads them again. The
    // callback records the type before it throws, so got shows each delivery even though every
    // call fails.
    kite::testing::evalCapturing("var f = factory(), d = hero(), got = []; d.addDBEventListener('start', null); "
                                 "d.addDBEventListener('complete', null); d.setDBEventCallback(function (e) { "
                                 "got.push(e.type); throw new Error('boom ' + e.type); }); f.add(d.armature()); "
                                 "d.getAnimation().play('once', 1); 'ok'",
                                 "throw.js", &errors);
    // Checked before the capture starts: a fatal failure after that point would leave the function
    // with the output streams still redirected.
    ASSERT_EQ(errors, "");
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // Driven from C++ so that the callback is entered with no script on the stack to catch its
    // exception. Ten steps of 0.05 s make 0.5 s, well past the 0.1 s that 'once' lasts, so
    // 'complete' falls due after the throw on 'start'.
    for (int i = 0; i < 10; ++i) dragonBones::KiteFactory::getFactory()->update(0.05f);
    // Joins both streams, so the test does not depend on which one the report is written to.
    // Reading them also ends the capture before any expectation prints.
    const std::string reported = ::testing::internal::GetCapturedStderr() + ::testing::internal::GetCapturedStdout();
    EXPECT_NE(reported.find("boom start"), std::string::npos) << reported;
    // 'complete' in the list is the proof that the clock went on after the first throw. The
    // armature is taken off the shared clock here so that updates in later tests do not advance it
    // and call the throwing callback.
    EXPECT_EQ(kite::testing::evalCapturing("f.remove(d.armature()); got.join()", "throw.js", &errors), "start,complete");
    EXPECT_EQ(errors, "");
}

// Several rows call advanceTime(0) first, which lets a newly built armature bring its slots up to
// date without moving time. Values that may be null go through String(), because join() writes
// null as empty text; that is why the last row, whose second value is null, expects "true,". That
// row also creates its texture inside a function that returns, so the armature alone can keep it
// alive through the collections. A refused setReplacedTexture() leaves the earlier texture in
// place.
const ScriptCase kSlots[] = {
    {"an image slot is a KiteSlot with the atlas texture",
     "var a = hero().armature(); a.advanceTime(0); var s = a.getSlot('body'); [s instanceof db.KiteSlot, s.getTexture() instanceof "
     "middleware.Texture2D, String(s.getDisplay())].join()",
     "true,true,null", ""},
    {"a nested armature's slot shows its display",
     "var a = hero().armature(); a.advanceTime(0); var d = a.getSlot('held').getDisplay(); [d instanceof db.KiteArmatureDisplay, "
     "d.armature().getName(), d.getRootDisplay() === a.getDisplay()].join()",
     "true,gem,true", ""},
    {"setDisplay takes only a display",
     "String(hero().armature().getSlot('held').setDisplay(new db.RealTimeAttachUtil(), 1))", "undefined",
     "Convert se::Value to dragonBones::DBKiteSprite failed!"},
    {"setDisplay checks its type", "String(hero().armature().getSlot('held').setDisplay(null, 'x'))", "undefined",
     "Convert se::Value to dragonBones::DisplayType failed!"},
    {"setDisplay(null) empties the display", "var s = hero().armature().getSlot('held'); s.setDisplay(null, 0); "
     "String(s.getDisplay())", "null", ""},
    {"setDisplay of another armature's display",
     "var a = hero().armature(), s = a.getSlot('held'), g = factory().buildArmatureDisplay('gem', 'eng'); "
     "s.setDisplay(g, 1); a.advanceTime(0); s.getDisplay() === g",
     "true", ""},
    {"replaced texture round trip and its class check",
     "var a = hero().armature(), t = new middleware.Texture2D(); a.setReplacedTexture(t); "
     "var r = [a.getReplacedTexture() === t]; a.setReplacedTexture(new db.CacheModeAttachUtil()); "
     "r.push(a.getReplacedTexture() === t); r.join()",
     "true,true", "js_kite_dragonbones_Armature_setReplacedTexture : Error processing arguments"},
    {"a replaced texture dropped by script stays the armature's",
     "var a = hero().armature(); (function () { a.setReplacedTexture(new middleware.Texture2D()); })();"
     "H.collectGarbage();"
     "H.collectGarbage(); var t = a.getReplacedTexture(); a.setReplacedTexture(null);"
     "[t instanceof middleware.Texture2D, a.getReplacedTexture()].join()",
     "true,", ""},
};

TEST_F(EngineBindingsTest, SlotsAndAtlases) { kite::testing::expectCases(kSlots, "slot.js"); }

// Rows call factory() first because a cached display needs the 'eng' data loaded. The fourth
// constructor argument selects the shared cache when true. With too few arguments the script
// object still exists but has no native one, hence two errors in sequence. 'once' takes 0.1 s, so
// 20 updates of 0.05 s run far past its end and each event must still come once. For 'loop', 7
// updates make 0.35 s, about three passes, and the row asks only for more than one loopComplete.
const ScriptCase kCaches[] = {
    {"fewer than four arguments bind nothing",
     "var c = new db.KiteArmatureCacheDisplay('hero', 'k'); String(c.getTimeScale())", "undefined",
     "wrong number of arguments: 2, was expecting 4(.|\\n)*js_kite_dragonbones_KiteArmatureCacheDisplay_getTimeScale : "
     "Invalid Native Object"},
    {"a new cached display", "factory(); var c = new db.KiteArmatureCacheDisplay('hero', 'eng', 'eng', true); "
     "[c.getTimeScale(), typeof c.armature(), 'getArmature' in c, c.armature().getName()].join()",
     "1,object,false,hero", ""},
    {"a cached display's events once for one pass",
     "factory(); var c = new db.KiteArmatureCacheDisplay('hero', 'eng', 'eng', false), got = []; "
     "['start', 'complete', 'loopComplete'].forEach(function (t) { c.addDBEventListener(t); }); "
     "c.setDBEventCallback(function (e) { got.push(e.type); }); c.playAnimation('once', 1); "
     "for (var i = 0; i < 20; ++i) c.update(0.05); got.join(', ')",
     "start, complete, loopComplete", ""},
    {"and every pass for 0",
     "factory(); var c = new db.KiteArmatureCacheDisplay('hero', 'eng', 'eng', false), got = []; "
     "['start', 'complete', 'loopComplete'].forEach(function (t) { c.addDBEventListener(t); }); "
     "c.setDBEventCallback(function (e) { got.push(e.type); }); c.playAnimation('loop', 0); "
     "for (var i = 0; i < 7; ++i) c.update(0.05); got.filter(function (t) { return t === 'loopComplete'; }).length > 1 "
     "&& got[0] === 'start'",
     "true", ""},
    {"the manager is one object and buildArmatureCache gives undefined",
     "factory(); var m = db.ArmatureCacheMgr.getInstance(); [m === db.ArmatureCacheMgr.getInstance(), "
     "String(m.buildArmatureCache('hero', 'k4', 'eng'))].join()",
     "true,undefined", ""},
    {"a destroyed manager's object is unbound and the next is new",
     "var m = db.ArmatureCacheMgr.getInstance(); db.ArmatureCacheMgr.destroyInstance(); "
     "String(m.removeArmatureCache('k')) + (db.ArmatureCacheMgr.getInstance() !== m)",
     "undefinedtrue", "js_kite_dragonbones_ArmatureCacheMgr_removeArmatureCache : Invalid Native Object"},
    {"destroyInstance without a manager", "db.ArmatureCacheMgr.destroyInstance(); db.ArmatureCacheMgr.destroyInstance(); 'ok'",
     "ok", ""},
    {"associateAttachedNode checks both arguments",
     "String(new db.RealTimeAttachUtil().associateAttachedNode(hero().armature(), {}))", "undefined",
     "js_kite_dragonbones_AttachUtilBase_associateAttachedNode : Error processing arguments"},
};

TEST_F(EngineBindingsTest, CachesAndAttachUtilities) { kite::testing::expectCases(kCaches, "cache.js"); }

// Object.keys() returns names in the order they were added, so the first row fixes both the set of
// classes and their registration order. Adding, removing or moving a class means changing this
// list.
TEST_F(EngineBindingsTest, TheModuleHoldsAllClassesInOrder) {
    // The class list is one string built from adjacent literals, so the space at the end of each
    // piece matters. The chain row steps to the parent prototype before it looks up a name, so
    // KiteSlot itself is not in the result, and it stops at Object.prototype.
    const ScriptCase order[] = {
        {"order", "Object.keys(dragonBones).join(' ')",
         "BaseObject TransformObject Slot AttachUtilBase RealTimeAttachUtil Matrix BoundingBoxData PolygonBoundingBoxData "
         "Transform Animation TextureData KiteTextureData BaseFactory KiteFactory WorldClock TextureAtlasData "
         "KiteArmatureDisplay AnimationState BoneData EllipseBoundingBoxData ArmatureData KiteTextureAtlasData KiteSlot "
         "Armature Bone UserData RectangleBoundingBoxData CacheModeAttachUtil ArmatureCacheMgr SkinData EventObject "
         "SlotData DragonBonesData AnimationData KiteArmatureCacheDisplay",
         ""},
        {"KiteSlot's chain", "var p = db.KiteSlot.prototype, n = []; while ((p = Object.getPrototypeOf(p)) !== "
                             "Object.prototype) { for (var k in db) if (db[k].prototype === p) n.push(k); } n.join()",
         "Slot,TransformObject,BaseObject", ""},
        {"the cached display has no parent",
         "Object.getPrototypeOf(db.KiteArmatureCacheDisplay.prototype) === Object.prototype", "true", ""},
    };
    kite::testing::expectCases(order, "module.js");
}

// Last: the restart tears the factory down.
TEST_F(EngineBindingsTest, RestartTearsDownTheFactory) {
    std::string errors;
    // kept is a global, so its three displays are still reachable from script when the engine goes
    // down. Between them they cover an armature on the clock, one off it and a display on the
    // shared cache; the extra hero() adds one already disposed.
    kite::testing::evalCapturing("var kept = [hero(), hero(), new db.KiteArmatureCacheDisplay('hero', 'eng', 'eng', true)]; "
                                 "factory().add(kept[0].armature()); "
                                 // Disposed while the runtime is not advancing: its return waits
                                 // for an advance that never comes, so the teardown must do it.
                                 "hero().armature().dispose(); 'ok'", "db.js", &errors);
    // The teardown checks mean something only if these objects were really created, so a script
    // error stops the test here, before output is captured.
    ASSERT_EQ(errors, "");
    ::testing::internal::CaptureStdout();
    se::ScriptEngine::getInstance()->cleanup();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Matches only the text before the number, as the starting count depends on what earlier tests
    // left alive. This line shows that the cleanup pass ran, the next that it left nothing behind.
    EXPECT_NE(printed.find("Starting to cleanup dragonbones object, count: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("After cleanup, dragonbones object remained count: 0\n"), std::string::npos) << printed;
    // isInit() can be asked without creating the singleton, as the first row of kFactory shows. It
    // is checked before the restart, since the rows below create a new factory.
    EXPECT_FALSE(dragonBones::KiteFactory::isInit());
    // Brings back the modules and the prelude's globals, which went with the old engine, and
    // leaves an engine running for TearDownTestSuite to clean up.
    SetUpTestSuite();
    // The next machine's shared cache is a new one, whose frames and events are its own.
    const ScriptCase again[] = {
        {"a shared cached display after the restart",
         "factory(); var c = new db.KiteArmatureCacheDisplay('hero', 'eng', 'eng', true), got = []; "
         "['start', 'complete', 'loopComplete'].forEach(function (t) { c.addDBEventListener(t); }); "
         "c.setDBEventCallback(function (e) { got.push(e.type); }); c.playAnimation('once', 1); "
         "for (var i = 0; i < 20; ++i) c.update(0.05); [c.armature().getName(), got.join(' ')].join()",
         "hero,start complete loopComplete", ""},
    };
    // The row uses the same 'hero' and 'eng' arguments and the shared cache, as kept[2] did before
    // the restart, so frames or events surviving from the old cache would show up here. Its 20
    // updates cover 1 s against the 0.1 s of 'once', and each event is still expected a single
    // time.
    kite::testing::expectCases(again, "restart.js");
}

}  // namespace
