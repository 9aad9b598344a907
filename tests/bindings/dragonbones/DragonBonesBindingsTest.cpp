// The `dragonBones` classes of the runtime's objects seen from script: members, count
// forms and conversion edges, object arguments checked against their class, lifetimes
// across recycling, and the teardown after a machine's cleanup.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/dragonbones/auto/DragonBonesModule.h"
#include "bindings/dragonbones/manual/DragonBonesTeardown.h"
#include "bindings/dragonbones/manual/DragonBonesViews.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "foundation/AutoreleasePool.h"
#include "scripting/jswrapper/SeApi.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "tools/dragonbones/HeadlessFactory.h"
#include "tools/dragonbones/HeadlessTextureAtlasData.h"
#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/animation/AnimationState.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "dragonbones/runtime/factory/BaseFactory.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/EllipseBoundingBoxData.h"
#include "dragonbones/runtime/model/PolygonBoundingBoxData.h"
#include "dragonbones/runtime/model/RectangleBoundingBoxData.h"
#include "dragonbones/runtime/model/SkinData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/model/TextureAtlasData.h"
#include "dragonbones/runtime/model/TextureData.h"
#include "dragonbones/runtime/model/UserData.h"

namespace {

namespace kb = kite::bindings;
using namespace dragonBones;

// A small armature: bone "42" under the root with a child and a grandchild, a slot on
// it showing a 10 x 6 rectangle box, two animations.
const char* const kTinyData = R"({"frameRate":24,"name":"tiny","version":"5.5","compatibleVersion":"5.5",
"armature":[{"type":"Armature","frameRate":24,"name":"t","aabb":{"x":-1,"y":-2,"width":3,"height":4},
 "userData":{"ints":[3,4],"floats":[0.5],"strings":["a","b"]},
 "bone":[{"name":"root"},{"name":"42","parent":"root","transform":{"x":5}},{"name":"c","parent":"42"},
         {"name":"g","parent":"c"},{"name":"other","parent":"root"}],
 "slot":[{"name":"s","parent":"42"},{"name":"plain","parent":"other"}],
 "skin":[{"slot":[{"name":"s","display":[{"type":"boundingBox","subType":"rectangle","name":"box","width":10,"height":6}]}]}],
 "animation":[{"name":"idle","duration":10,"playTimes":0},{"name":"run","duration":5}]},
 {"type":"Armature","frameRate":24,"name":"u","bone":[{"name":"root"}],"animation":[{"name":"jump","duration":3}]}]})";

// The holder is allocated on the first call and is not deleted anywhere, so no static destructor
// runs for it at program exit. It is handed out by reference because makeFactory() fills it and
// the teardown callback set in SetUpTestSuite empties it. It is null before the first
// makeFactory() and again after that callback, so callers that dereference it depend on start()
// having run.
std::unique_ptr<HeadlessFactory>& factory() {
    static auto* made = new std::unique_ptr<HeadlessFactory>();
    return *made;
}

// The second argument is the name under which the factory keeps the parsed data. The scripts rely
// on exactly "tiny", as in H.build('t', 'tiny') and F.getDragonBonesData('tiny'), so changing it
// here breaks the prelude's arm() and the rows that look the data up.
void makeFactory() {
    factory().reset(new HeadlessFactory());
    factory()->parseDragonBonesData(kTinyData, "tiny");
}

// An empty tag type that gives bindClass a C++ class to hang the static helper functions on. No
// instance is made, because the binding below has no constructor.
struct Helpers {};
// Lends the raw pointer while the holder keeps ownership. The prelude stores the result once as F,
// so F is good only for the machine and factory of that start(), which is why start() evaluates
// the prelude again each time.
BaseFactory* helperFactory() { return factory().get(); }
// Makes a new armature on each call, but armatures built from the same data share that data. A
// script that writes to getArmatureData() therefore changes what later cases read, while one that
// writes to the armature's own bones and slots does not.
Armature* build(std::string armature, std::string data) { return factory()->buildArmature(armature, data); }
// The runtime's next advance: what dispose queued goes back to the pools.
void advance(float seconds) { factory()->getDragonBonesInstance()->advanceTime(seconds); }
// Counts the native objects that currently have a script object. The number includes whatever
// earlier cases left bound, so the lifetime rows compare two readings and do not expect a fixed
// value.
int32_t pairedObjects() { return static_cast<int32_t>(se::NativePtrToSeObjectMap::size()); }
// Borrows an event from the runtime's pool, so a script can set and read the event's fields
// without an animation having to fire one.
EventObject* newEvent() { return BaseObject::borrowObject<EventObject>(); }
// Counts the same collection that RestartTearsTheRuntimeDown compares with the count printed at
// cleanup. Pooled objects made from script, such as bounding boxes, show up here as well, which
// lets the finalizer rows measure how many are left.
int32_t liveRuntimeObjects() { return static_cast<int32_t>(BaseObject::getAllObjects().size()); }
// The number of owners for which views are currently recorded. It has to come back to its starting
// value after a build and dispose loop, and to 0 after a restart.
int32_t viewOwners() { return static_cast<int32_t>(kb::DragonBonesViews::ownerCount()); }
// A recycle while the engine collects garbage.
void returnWhileCollecting(Armature* armature) {
    // Only the flag is raised and no collection takes place, so the recycle below goes through the
    // path meant for one deterministically. The flag has to be lowered before returning, or later
    // recycles in the same machine would be handled as if a collection were still going on.
    se::ScriptEngine::getInstance()->setGarbageCollecting(true);
    // Called directly instead of dispose(), because dispose() only queues the armature until the
    // next advance, and by then the flag would be down again.
    armature->returnToPool();
    se::ScriptEngine::getInstance()->setGarbageCollecting(false);
}
// Ends what a recycle during a collection put off. In the lifetime row the bone's script object
// still has its native address before this call and reads 0 after it.
void clearAutoreleasePool() { kite::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear(); }
void collectGarbage() { se::ScriptEngine::getInstance()->garbageCollect(); }
// Borrows the headless subclass but returns it as the base type, since TextureAtlasData is the
// class that the bindings register and that the atlas rows call into.
TextureAtlasData* newAtlas() { return BaseObject::borrowObject<HeadlessTextureAtlasData>(); }
// The native address a script object is bound to (0 for none), to tell reuse apart.
double addressOf(se::Value object) {
    // The address travels as a double because script numbers are doubles. These hold whole numbers
    // exactly up to 2^53, so the usual 48-bit user-space addresses can be compared with ===. An
    // object whose native side is gone has null private data and gives 0 as well, which the
    // lifetime rows use to see that it was unbound.
    return object.isObject() ? static_cast<double>(reinterpret_cast<uintptr_t>(object.toObject()->getPrivateData())) : 0;
}

// Has static storage and is constexpr, so HelperModule can take its address in a constant
// expression.
constexpr kb::SourceFile kTestSource = kb::sourceFile("tests/DragonBonesBindingsTest.cpp");

// Compile-time description of the helper module, used as a template argument and not instantiated.
// The module name "helpers" and the class name "db" given to bindClass together form the path
// helpers.db that the prelude reads into H, so renaming either one breaks the prelude.
struct HelperModule {
    static constexpr const char* name = "helpers";
    static constexpr const char* prefix = "js_helpers_";
    static constexpr const kb::SourceFile* source = &kTestSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Root;
};

// Has to be constexpr because registerHelpers passes it as a template argument. A helper becomes
// callable from script only through a row here, under the name given in that row: H.advance(0)
// reaches advance(0.0f). With no constructor and no finalizer, script can neither make nor destroy
// anything through this class.
constexpr auto kHelpers = kb::bindClass<HelperModule, Helpers>("db", kb::noConstructor, kb::noFinalizer)
    .rows(kb::staticFunction("factory", &helperFactory), kb::staticFunction("build", &build),
          kb::staticFunction("advance", &advance), kb::staticFunction("pairedObjects", &pairedObjects),
          kb::staticFunction("viewOwners", &viewOwners),
          kb::staticFunction("liveRuntimeObjects", &liveRuntimeObjects),
          kb::staticFunction("newEvent", &newEvent),
          kb::staticFunction("returnWhileCollecting", &returnWhileCollecting),
          kb::staticFunction("clearAutoreleasePool", &clearAutoreleasePool),
          kb::staticFunction("collectGarbage", &collectGarbage), kb::staticFunction("newAtlas", &newAtlas),
          kb::staticFunction("addressOf", &addressOf));

// Wraps the templated registration in a plain function taking the global object, which is the form
// startEngineWith accepts next to the runtime's own registration functions.
bool registerHelpers(se::Object* global) { return kb::registerModule<HelperModule, kHelpers>(global); }

// Defines the globals that the case tables use without declaring them. arm() builds a fresh
// armature on each call, so rows do not disturb each other through armature state. The factory
// behind F and its parsed data stay the same until a restart, so rows that edit that data either
// put the old value back or have to come after the rows that read it.
const char* const kPrelude = R"(
var db = dragonBones, H = helpers.db, F = H.factory();
function arm() { return H.build('t', 'tiny'); }
)";

// One script machine and one factory serve the whole suite, not one per test. Edits to the
// factory's data and script globals declared with var therefore carry over from row to row and
// from test to test until restart() replaces both.
class DragonBonesBindingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // These callbacks tie the factory to the cleanup of the machine: the first reports whether
        // a factory exists, the last deletes it. They are set before start(), so they are in place
        // for any later cleanup. Without the last one the holder would stay filled after a
        // cleanup, and start() would carry on with the old factory instead of parsing fresh data.
        kb::DragonBonesTeardown::setFactoryLifetime(
            {[] { return factory() != nullptr; }, nullptr, [] { factory().reset(); }});
        ASSERT_TRUE(start());
    }
    // Ends the machine that is still running after the last test, including the one that the final
    // restart() started.
    static void TearDownTestSuite() { se::ScriptEngine::getInstance()->cleanup(); }

    // Brings up factory, machine and prelude in that order. The prelude calls H.factory() as it is
    // evaluated, so both the factory and the helper module have to exist by then. Returns false if
    // a registration fails or if evaluating the prelude reports an error.
    static bool start() {
        // The holder is empty on the first start and after a cleanup that ran the reset callback.
        // In those two cases the data is parsed anew, so edits made by earlier scripts are gone.
        if (factory() == nullptr) makeFactory();
        // The helpers are registered in the same machine as the runtime's classes because their
        // functions hand out armatures, events and atlases as script objects of those classes. The
        // manual registration supplies members that the rows use too, such as bones, slots and
        // animations on the armature data.
        if (!kite::testing::startEngineWith(registerDragonBonesModule, register_all_dragonbones_manual,
                                            &registerHelpers)) {
            return false;
        }
        std::string errors;
        // The value of the script is ignored and only the captured error text counts. A prelude
        // that fails halfway would leave some of db, H, F or arm undefined, and each table after
        // it would fail in a misleading way.
        kite::testing::evalCapturing(kPrelude, "prelude.js", &errors);
        return errors.empty();
    }
    // What a restart of the machine does.
    static std::string restart() {
        ::testing::internal::CaptureStdout();
        // Only the cleanup runs under the capture, because the teardown's object counts are what
        // the caller wants to read. Script objects and the old F do not survive this call.
        se::ScriptEngine::getInstance()->cleanup();
        // Ends the capture before start() runs, so the returned text holds nothing from the new
        // machine. GoogleTest allows one stdout capture at a time, so leaving this one open would
        // break the next restart().
        const std::string printed = ::testing::internal::GetCapturedStdout();
        // An EXPECT and not an ASSERT, since ASSERT macros return without a value and this
        // function has to return a string.
        EXPECT_TRUE(start());
        return printed;
    }
};

using kite::testing::ScriptCase;

const ScriptCase kPooledObjects[] = {
    {"clearPool without arguments", "db.BaseObject.clearPool(); 'ok'", "ok", ""},
    {"clearPool with two arguments", "String(db.BaseObject.clearPool(1, 2))", "undefined",
     "wrong number of arguments: 2, was expecting 1"},
    {"setMaxCount needs two", "db.BaseObject.setMaxCount(1)", "undefined", "wrong number of arguments: 1, was expecting 2"},
    {"normalizeRadian of 7", "String(db.Transform.normalizeRadian(7))", "0.7168147563934326", ""},
    {"normalizeRadian of -pi", "String(db.Transform.normalizeRadian(-Math.PI))", "3.1415927410125732", ""},
    {"normalizeRadian of 0 and pi", "[db.Transform.normalizeRadian(0), String(db.Transform.normalizeRadian(Math.PI))].join()",
     "0,3.1415927410125732", ""},
    {"normalizeRadian refuses NaN", "String(db.Transform.normalizeRadian(NaN))", "undefined",
     "js_kite_dragonbones_Transform_normalizeRadian : Error processing arguments"},
    {"tx refuses a string", "var m = arm().getBone('42').getGlobalTransformMatrix(); m.tx = 3; m.tx = 'abc'; m.tx", "3",
     "js_kite_dragonbones_Matrix_set_tx : Error processing new value"},
    {"tx refuses NaN", "var m = arm().getBone('42').getGlobalTransformMatrix(); m.tx = 3; m.tx = NaN; m.tx", "3",
     "js_kite_dragonbones_Matrix_set_tx : Error processing new value"},
    {"tx refuses true", "var m = arm().getBone('42').getGlobalTransformMatrix(); m.tx = 3; m.tx = true; m.tx", "3",
     "js_kite_dragonbones_Matrix_set_tx : Error processing new value"},
    {"a plain object is no native this", "String(db.BaseObject.prototype.returnToPool.call({}))", "undefined",
     "js_kite_dragonbones_BaseObject_returnToPool : Invalid Native Object"},
    {"returnToPool refuses a bone of a live armature", "var a = arm(); a.getBone('42').returnToPool(); a.getBone('42').getName()",
     "42", "js_kite_dragonbones_BaseObject_returnToPool : the runtime still uses this object\n$"},
    {"returnToPool refuses data a factory holds",
     "var d = F.getDragonBonesData('tiny'); d.returnToPool(); F.getDragonBonesData('tiny') === d", "true",
     "the runtime still uses this object"},
    {"returnToPool of a script-made box", "var b = new db.RectangleBoundingBoxData(); b.returnToPool(); String(b.getType())",
     "undefined", "js_kite_dragonbones_BoundingBoxData_getType : Invalid Native Object"},
};

// A rectangle from createRectangle can be given away once: setFrame refuses a texture's own region
// and a rectangle another texture already holds, and replacing the frame unbinds the old one. New
// textures have an empty name, so they are found under '', and a second one of that name is
// neither mapped nor given a parent. User data reads come from kTinyData, and an index past the
// end gives 0 or an empty string. The addString row changes the shared data for good, from "a b"
// to "a b 5", so it has to stay behind the rows that read it.
const ScriptCase kAtlasAndUserData[] = {
    {"getTexture of a missing name", "var t = H.newAtlas(); String(t.getTexture('x'))", "null", ""},
    {"addTexture then getTexture",
     "var t = H.newAtlas(); var x = t.createTexture(); x.setParent(null); t.addTexture(x); String(t.getTexture('') === x)",
     "true", ""},
    {"a second texture of one name leaves the map",
     "var t = H.newAtlas(); var x = t.createTexture(), y = t.createTexture(); t.addTexture(x); t.addTexture(y); "
     "[t.getTexture('') === x, String(y.getParent())].join()",
     "true,null", ""},
    {"addTexture refuses null", "var t = H.newAtlas(); String(t.addTexture(null))", "undefined",
     "js_kite_dragonbones_TextureAtlasData_addTexture : Error processing arguments"},
    {"addTexture refuses a bone", "var t = H.newAtlas(); String(t.addTexture(arm().getBone('42')))", "undefined",
     "js_kite_dragonbones_TextureAtlasData_addTexture : Error processing arguments"},
    {"name takes any value as text", "var t = H.newAtlas(); t.name = 42; typeof t.name + t.name", "string42", ""},
    {"parent of a free texture", "var x = H.newAtlas().createTexture(); String(x.getParent())", "null", ""},
    {"setParent then getParent", "var t = H.newAtlas(); var x = t.createTexture(); x.setParent(t); x.getParent() === t",
     "true", ""},
    {"region is a live rectangle",
     "var x = H.newAtlas().createTexture(); var r = x.getRegion(); r.width = 7; [x.getRegion().width, r.x].join()", "7,0",
     ""},
    {"no frame gives null", "String(H.newAtlas().createTexture().getFrame())", "null", ""},
    {"createRectangle is zero", "var r = db.TextureData.createRectangle(); [r.x, r.y, r.width, r.height].join()",
     "0,0,0,0", ""},
    {"rectangles are kept off the namespace", "typeof db.Rectangle", "undefined", ""},
    {"setFrame takes a script-made rectangle",
     "var x = H.newAtlas().createTexture(); var r = db.TextureData.createRectangle(); r.height = 9; x.setFrame(r); "
     "x.getFrame().height",
     "9", ""},
    {"setFrame refuses a region",
     "var x = H.newAtlas().createTexture(), y = H.newAtlas().createTexture(); String(x.setFrame(y.getRegion()))",
     "undefined", "js_kite_dragonbones_TextureData_setFrame : Error processing arguments"},
    {"setFrame refuses a rectangle another texture took",
     "var x = H.newAtlas().createTexture(), y = H.newAtlas().createTexture(); var r = db.TextureData.createRectangle(); "
     "x.setFrame(r); String(y.setFrame(r))",
     "undefined", "js_kite_dragonbones_TextureData_setFrame : Error processing arguments"},
    {"a replaced frame's rectangle is unbound",
     "var x = H.newAtlas().createTexture(); var r = db.TextureData.createRectangle(); x.setFrame(r); x.setFrame(null); "
     "String(r.width)",
     "undefined", "js_kite_dragonbones_Rectangle_get_width : Invalid Native Object"},
    {"no user data gives null", "String(arm().getArmatureData().getParent().getUserData())", "null", ""},
    {"user data reads", "var u = arm().getArmatureData().getUserData(); [u instanceof db.UserData, u.getInt(0), u.getInt(5), "
                        "u.getFloat(0), u.getFloat(9), u.getString(1), '[' + u.getString(9) + ']', u.getInts().join(' '), "
                        "u.getStrings().join(' '), u.getFloats().join(' ')].join()",
     "true,3,0,0.5,0,b,[],3 4,a b,0.5", ""},
    {"user data lists are copies", "var u = arm().getArmatureData().getUserData(); u.getInts().push(9); u.getInts().length",
     "2", ""},
    {"addInt refuses a string", "var u = arm().getArmatureData().getUserData(); String(u.addInt('x'))", "undefined",
     "js_kite_dragonbones_UserData_addInt : Error processing arguments"},
    {"addString takes any value", "var u = H.factory().getArmatureData('t').getUserData(); u.addString(5); "
                                  "u.getStrings().join(' ')",
     "a b 5", ""},
};

// Optional arguments make a range of counts valid, and the error names the largest:
// intersectsSegment takes 4 to 7, so 3 and 8 both report 7. In the 4 x 4 box a segment from (-5,
// 0) to (5, 0) crosses and gives a positive number, and one from (5, 5) to (9, 9) misses and gives
// 0. In the static test a segment with both ends inside gives -1. A box of zero size still
// contains its centre. The _ctor row deletes its hook again, because the prototype is shared and
// ellipse boxes made later in this machine would run it too.
const ScriptCase kBoundingBoxes[] = {
    {"new rectangle box", "var b = new db.RectangleBoundingBoxData(); [b.getType(), b.width, b.height, b.color, "
                          "b.containsPoint(0, 0), b.containsPoint(1, 0)].join()",
     "0,0,0,0,true,false", ""},
    {"new ellipse and polygon", "[new db.EllipseBoundingBoxData().getType(), new db.PolygonBoundingBoxData().getType()].join()",
     "1,2", ""},
    {"setType keeps the shape", "var b = new db.RectangleBoundingBoxData(); b.setType(5); [b.getType(), b.containsPoint(0, 0)].join()",
     "5,true", ""},
    {"constructor takes any arguments", "new db.PolygonBoundingBoxData(1, 2, 3) instanceof db.BoundingBoxData", "true", ""},
    {"_ctor runs with the arguments",
     "var S = function () {}; db.EllipseBoundingBoxData.prototype._ctor = function (w) { this.width = w; }; "
     "var e = new db.EllipseBoundingBoxData(8); delete db.EllipseBoundingBoxData.prototype._ctor; e.width",
     "8", ""},
    {"intersectsSegment with 3 arguments", "String(new db.RectangleBoundingBoxData().intersectsSegment(1, 2, 3))",
     "undefined", "wrong number of arguments: 3, was expecting 7"},
    {"intersectsSegment with 8 arguments",
     "String(new db.RectangleBoundingBoxData().intersectsSegment(1, 2, 3, 4, null, null, null, null))", "undefined",
     "wrong number of arguments: 8, was expecting 7"},
    {"intersectsSegment with three null points",
     "var b = new db.RectangleBoundingBoxData(); b.width = 4; b.height = 4; var n = b.intersectsSegment(-5, 0, 5, 0); "
     "[n > 0, b.intersectsSegment(-5, 0, 5, 0, null, null, null) === n, b.intersectsSegment(5, 5, 9, 9)].join()",
     "true,true,0", ""},
    {"a plain object is no point", "String(new db.RectangleBoundingBoxData().intersectsSegment(0, 0, 1, 1, {}))",
     "undefined", "js_kite_dragonbones_BoundingBoxData_intersectsSegment : Error processing arguments"},
    {"a bone is no point",
     "String(new db.RectangleBoundingBoxData().intersectsSegment(0, 0, 1, 1, arm().getBone('42')))", "undefined",
     "Error processing arguments"},
    {"rectangle test across, beside and inside",
     "[db.RectangleBoundingBoxData.rectangleIntersectsSegment(-9, 0, 9, 0, -5, -5, 5, 5) > 0, "
     "db.RectangleBoundingBoxData.rectangleIntersectsSegment(10, 10, 20, 10, -5, -5, 5, 5), "
     "db.RectangleBoundingBoxData.rectangleIntersectsSegment(-1, 0, 1, 2, -5, -5, 5, 5)].join()",
     "true,0,-1", ""},
    {"rectangle test count", "String(db.RectangleBoundingBoxData.rectangleIntersectsSegment(1, 2, 3, 4, 5, 6, 7))",
     "undefined", "wrong number of arguments: 7, was expecting 11"},
    {"polygon test refuses a non-array", "String(db.PolygonBoundingBoxData.polygonIntersectsSegment(0, 0, 1, 1, 5))",
     "undefined", "js_kite_dragonbones_PolygonBoundingBoxData_polygonIntersectsSegment : Error processing arguments"},
    {"polygon vertices are a new array", "var p = new db.PolygonBoundingBoxData(); var v = p.getVertices(); v.push(1); "
                                         "p.getVertices().length",
     "0", ""},
    {"type indexes", "var r = db.RectangleBoundingBoxData.getTypeIndex(), e = db.EllipseBoundingBoxData.getTypeIndex(), "
                     "p = db.PolygonBoundingBoxData.getTypeIndex(); [r === db.RectangleBoundingBoxData.getTypeIndex(), "
                     "r !== e, e !== p, r !== p].join()",
     "true,true,true,true", ""},
    {"clearPool of one class", "db.BaseObject.clearPool(db.RectangleBoundingBoxData.getTypeIndex()); 'ok'", "ok", ""},
};

// These objects belong to the factory and are shared by all armatures built from them, so the
// setType and setParent rows restore what they change. The frameRate row needs no restoring, since
// 24.9 is cut to 24, the value already there. Integer members take true as 1 but refuse strings,
// while names accept a number as text, so getBone(42) finds "42". The maps list their keys in name
// order: the slots are declared as s, plain and read back as plain, s. Name arrays are copies, so
// pushing to one leaves the data alone.
const ScriptCase kArmatureData[] = {
    {"lookups of missing names", "var d = arm().getArmatureData(); [d.getBone('x'), d.getSlot('x'), d.getSkin('x'), "
                                 "d.getAnimation('x'), d.getParent().getArmature('x')].map(String).join()",
     "null,null,null,null,null", ""},
    {"getBone(42) finds bone 42", "arm().getArmatureData().getBone(42).name", "42", ""},
    {"getBone twice, one object", "var d = arm().getArmatureData(); d.getBone('c') === d.getBone('c')", "true", ""},
    {"shared parents, one object",
     "var d = arm().getArmatureData(); d.getBone('c').getParent() === d.getBone('42')", "true", ""},
    {"getBone without a name", "String(arm().getArmatureData().getBone())", "undefined",
     "wrong number of arguments: 0, was expecting 1"},
    {"setType refuses a string", "var d = arm().getArmatureData(); d.setType('1'); d.getType()", "0",
     "js_kite_dragonbones_ArmatureData_setType : Error processing arguments"},
    {"setType takes true", "var d = H.factory().getArmatureData('t'); d.setType(true); var t = d.getType(); d.setType(0); t",
     "1", ""},
    {"frameRate keeps its rate on a string", "var d = arm().getArmatureData(); d.frameRate = '30'; d.frameRate", "24",
     "js_kite_dragonbones_ArmatureData_set_frameRate : Error processing new value"},
    {"frameRate = 24.9 gives 24", "var d = arm().getArmatureData(); d.frameRate = 24.9; d.frameRate", "24", ""},
    {"addAction refuses null", "String(arm().getArmatureData().addAction(null, true))", "undefined",
     "js_kite_dragonbones_ArmatureData_addAction : Error processing arguments"},
    {"addConstraint refuses an unrelated object",
     "String(arm().getArmatureData().addConstraint(arm().getBone('42')))", "undefined",
     "js_kite_dragonbones_ArmatureData_addConstraint : Error processing arguments"},
    {"setParent(null) then getParent", "var d = H.factory().getArmatureData('t'); var p = d.getParent(); d.setParent(null); "
                                       "var n = String(d.getParent()); d.setParent(p); n",
     "null", ""},
    {"setParent refuses a bone data", "var d = arm().getArmatureData(); d.setParent(d.getBone('42')); "
                                      "d.getParent() instanceof db.DragonBonesData",
     "true", "js_kite_dragonbones_ArmatureData_setParent : Error processing arguments"},
    {"animation names are a copy", "var d = arm().getArmatureData(); var n = d.getAnimationNames(); n.push('x'); "
                                   "d.getAnimationNames().join()",
     "idle,run", ""},
    {"aabb is a live rectangle", "var r = arm().getArmatureData().getAABB(); [r.x, r.y, r.width, r.height].join()",
     "-1,-2,3,4", ""},
    {"getMesh and getConstraint of missing names",
     "var d = arm().getArmatureData(); [d.getMesh('', 's', 'x'), d.getConstraint('x')].map(String).join()",
     "null,null", ""},
    {"default skin and animation", "var d = arm().getArmatureData(); [d.getDefaultSkin() instanceof db.SkinData, "
                                   "d.getDefaultAnimation().name].join()",
     "true,idle", ""},
    {"manual maps", "var d = arm().getArmatureData(); [Object.keys(d.bones).join(' '), Object.keys(d.slots).join(' '), "
                    "Object.keys(d.animations).join(' '), d.bones['42'] === d.getBone('42')].join()",
     "42 c g other root,plain s,idle run,true", ""},
    {"DragonBonesData armature names", "F.getDragonBonesData('tiny').getArmatureNames().join()", "t,u", ""},
    {"DragonBonesData", "var p = arm().getArmatureData().getParent(); [p.name, p.getArmatureNames().join(' '), "
                        "p.armatureNames.join(' '), Array.isArray(p.getFrameIndices())].join()",
     "tiny,t u,t u,true", ""},
    {"addArmature of a recorded name", "var p = F.getDragonBonesData('tiny'); p.addArmature(p.getArmature('t')); "
                                       "p.getArmatureNames().join(' ')",
     "t u", ""},
    {"addArmature refuses undefined", "String(F.getDragonBonesData('tiny').addArmature(undefined))", "undefined",
     "js_kite_dragonbones_DragonBonesData_addArmature : Error processing arguments"},
};

// getTransfrom gives the stored set-up pose itself: writing y = 3 shows up as the origin of an
// armature built afterwards, so the row sets y back to 0. Float and integer members convert
// differently. duration refuses NaN, '1.5' and true and keeps its old value, while playTimes takes
// true as 1 and cuts 2.7 to 2. Refused blend modes likewise leave the last good one, here 10.
// AnimationData does not derive from BaseObject on the script side, which is why it has no
// returnToPool, and the prototype chain test expects the same.
const ScriptCase kBoneSlotSkinAnimationData[] = {
    {"root bone data has no parent", "var b = arm().getArmatureData().getBone('root'); [b.parent, b.getParent()].map(String).join()",
     "null,null", ""},
    {"slot data parent refuses a number", "var s = arm().getArmatureData().getSlot('s'); s.parent = 3; s.parent.name", "42",
     "js_kite_dragonbones_SlotData_set_parent : Error processing new value"},
    {"getTransfrom is a live view", "var b = H.factory().getArmatureData('t').getBone('42'); var t = b.getTransfrom(); "
                                    "var same = t === b.getTransfrom(); var x = t.x; t.x = x; [same, x].join()",
     "true,5", ""},
    {"getTransfrom writes the set-up pose", "var t = H.factory().getArmatureData('t').getBone('42').getTransfrom(); "
                                            "t.y = 3; var y = arm().getBone('42').getOrigin().y; t.y = 0; y",
     "3", ""},
    {"blend mode", "var s = arm().getArmatureData().getSlot('plain'); s.setBlendMode(10); s.setBlendMode('1'); "
                   "var m = s.getBlendMode(); s.setBlendMode(0); m",
     "10", "js_kite_dragonbones_SlotData_setBlendMode : Error processing arguments"},
    {"colours are copies", "var c = db.SlotData.createColor(); [c.alphaMultiplier, c.redOffset, "
                           "db.SlotData.getDefaultColor().blueMultiplier].join()",
     "1,0,1", ""},
    {"setColor refuses a copy", "String(arm().getArmatureData().getSlot('s').setColor(db.SlotData.createColor()))",
     "undefined", "js_kite_dragonbones_SlotData_setColor : Error processing arguments"},
    {"skin display lookups", "var k = arm().getArmatureData().getDefaultSkin(); [k.getDisplay('s', 'box').name, "
                             "k.getDisplay('s', 'box').type, String(k.getDisplay('x', 'box')), String(k.getDisplay('s', 'x'))].join()",
     "box,3,null,null", ""},
    {"getDisplay with one argument", "String(arm().getArmatureData().getDefaultSkin().getDisplay('s'))", "undefined",
     "wrong number of arguments: 1, was expecting 2"},
    {"skin name from a number", "var k = H.factory().getArmatureData('t').getDefaultSkin(); var n = k.name; k.name = 7; "
                                "var r = typeof k.name + k.name; k.name = n; r",
     "string7", ""},
    {"AnimationData without returnToPool", "var a = arm().getArmatureData().getAnimation('run'); "
                                           "[a instanceof db.BaseObject, typeof a.returnToPool].join()",
     "false,undefined", ""},
    {"duration conversions", "var a = arm().getArmatureData().getAnimation('run'); var d = a.duration; a.duration = NaN; "
                             "a.duration = '1.5'; a.duration = true; var kept = a.duration === d; a.duration = 1.5; "
                             "var r = [kept, a.duration].join(); a.duration = d; r",
     "true,1.5", "js_kite_dragonbones_AnimationData_set_duration : Error processing new value"},
    {"playTimes conversions", "var a = arm().getArmatureData().getAnimation('run'); var p = a.playTimes; a.playTimes = true; "
                              "var t = a.playTimes; a.playTimes = 2.7; var r = [t, a.playTimes].join(); a.playTimes = p; r",
     "1,2", ""},
    {"cached frame indices and timelines", "var a = arm().getArmatureData().getAnimation('run'); "
                                           "[a.getSlotCachedFrameIndices('x'), a.getBoneCachedFrameIndices('x'), "
                                           "a.getActionTimeline(), a.getZOrderTimeline()].map(String).join()",
     "null,null,null,null", ""},
    {"cached frame indices count", "String(arm().getArmatureData().getAnimation('run').getSlotCachedFrameIndices())",
     "undefined", "wrong number of arguments: 0, was expecting 1"},
    {"animation data parent", "var d = arm().getArmatureData(); d.getAnimation('run').getParent() === d", "true", ""},
    {"addConstraintTimeline refuses null", "String(arm().getArmatureData().getAnimation('run').addConstraintTimeline(null, null))",
     "undefined", "js_kite_dragonbones_AnimationData_addConstraintTimeline : Error processing arguments"},
};

// The expected numbers come from kTinyData: five bones, two slots and an x offset of 5 for bone
// "42". Its 10 x 6 box is centred on that bone and covers x from 0 to 10 and y from -3 to 3, so
// (5, 0) hits slot s and (500, 0) hits nothing. The row calls advanceTime(0) first, which updates
// the pose without letting time pass. The manual arrays row accepts slot s at either index and so
// does not depend on the draw order. getGlobal returns a view of the bone's own transform, so a
// written 11 is read back through a second call.
const ScriptCase kArmatures[] = {
    {"one script object per native object", "var a = arm(); a.getBone('42') === a.getBone('42')", "true", ""},
    {"missing bone and slot", "var a = arm(); [a.getBone('x'), a.getSlot('x')].map(String).join()", "null,null", ""},
    {"slot class and members", "var s = arm().getSlot('s'); [s instanceof db.Slot, s instanceof db.TransformObject, "
                               "s.getName(), s.getVisible(), s.getGlobal() instanceof db.Transform].join()",
     "true,true,s,true,true", ""},
    {"getAnimatable is the armature", "var a = arm(); a.getAnimatable() === a", "true", ""},
    {"invalidUpdate forms", "var a = arm(); a.invalidUpdate(); a.invalidUpdate('42'); a.invalidUpdate('42', true); "
                            "String(a.invalidUpdate('42', true, 1))",
     "undefined", "wrong number of arguments: 3, was expecting 2"},
    {"intersectsSegment forms", "var a = arm(); [String(a.intersectsSegment(100, 100, 101, 100)), "
                                "String(a.intersectsSegment(100, 100, 101, 100, null, null, null))].join()",
     "null,null", ""},
    {"intersectsSegment with 3", "String(arm().intersectsSegment(1, 2, 3))", "undefined",
     "wrong number of arguments: 3, was expecting 7"},
    {"intersectsSegment with a plain point", "String(arm().intersectsSegment(1, 2, 3, 4, {}))", "undefined",
     "js_kite_dragonbones_Armature_intersectsSegment : Error processing arguments"},
    {"advanceTime refuses a string", "String(arm().advanceTime('0.1'))", "undefined",
     "js_kite_dragonbones_Armature_advanceTime : Error processing arguments"},
    {"flags and rates", "var a = arm(); a.setCacheFrameRate(true); a.setFlipX('yes'); [a.getCacheFrameRate(), a.getFlipX(), "
                        "a.getFlipY()].join()",
     "1,true,false", ""},
    {"parent and origin", "var a = arm(); [String(a.getParent()), a.getBone('42').getOrigin().x].join()", "null,5", ""},
    {"getGlobal twice, one live view", "var b = arm().getBone('42'); var g = b.getGlobal(); g.x = 11; "
                                       "[g === b.getGlobal(), b.getGlobal().x].join()",
     "true,11", ""},
    {"_addBone refuses null", "String(arm()._addBone(null))", "undefined",
     "js_kite_dragonbones_Armature__addBone : Error processing arguments"},
    {"_addSlot refuses a bone", "var a = arm(); String(a._addSlot(a.getBone('42')))", "undefined",
     "js_kite_dragonbones_Armature__addSlot : Error processing arguments"},
    {"_bufferAction refuses undefined", "String(arm()._bufferAction(undefined, true))", "undefined",
     "js_kite_dragonbones_Armature__bufferAction : Error processing arguments"},
    {"getName and data", "var a = arm(); [a.getName(), a.getArmatureData() instanceof db.ArmatureData].join()", "t,true", ""},
    {"proxy without a class", "var a = arm(); [a.getProxy(), a.getEventDispatcher()].map(String).join()", "null,null", ""},
    {"manual arrays", "var a = arm(); [a.getBones().length, a.getSlots().length, a.getSlots()[0] === a.getSlot('s') || "
                      "a.getSlots()[1] === a.getSlot('s')].join()",
     "5,2,true", ""},
    {"containsPoint finds the box slot", "var a = arm(); a.advanceTime(0); var s = a.containsPoint(5, 0); "
                                         "[s === a.getSlot('s'), String(a.containsPoint(500, 0))].join()",
     "true,null", ""},
};

// contains means strictly below: bone "42" contains its grandchild g, but not itself, its parent
// root or null. Calling init on a bone that is already set up does not exchange its data, so the
// name stays "42" although the data of c was passed. _zOrder is an integer member: '3' is refused
// and 0 stays, then 2.9 is stored as 2. A slot without a box answers false, 0 and null instead of
// raising an error. The box row advances by 0 before reading the 10 x 6 size given in kTinyData.
const ScriptCase kBonesAndSlots[] = {
    {"contains", "var a = arm(); var b = a.getBone('42'); [b.contains(b), b.contains(a.getBone('g')), "
                 "b.contains(a.getBone('root')), b.contains(null)].join()",
     "false,true,false,false", ""},
    {"root bone parent and slot parent", "var a = arm(); [String(a.getBone('root').getParent()), "
                                         "a.getSlot('s').getParent() === a.getBone('42')].join()",
     "null,true", ""},
    {"setOffsetMode", "var b = arm().getBone('42'); b.setOffsetMode('1'); var m = b.getOffsetMode(); b.setOffsetMode(true); "
                      "[m, b.getOffsetMode()].join()",
     "1,1", "js_kite_dragonbones_Bone_setOffsetMode : Error processing arguments"},
    {"init of a set-up bone", "var a = arm(); var b = a.getBone('42'); b.init(a.getArmatureData().getBone('c'), a); "
                              "b.getBoneData().name",
     "42", ""},
    {"init refuses null", "String(arm().getBone('42').init(null, null))", "undefined",
     "js_kite_dragonbones_Bone_init : Error processing arguments"},
    {"zOrder", "var s = arm().getSlot('s'); s._zOrder = '3'; var kept = s._zOrder; s._zOrder = 2.9; var t = s._zOrder; "
               "[kept, t, s._setZorder(5), s._zOrder].join()",
     "0,2,true,5", "js_kite_dragonbones_Slot_set__zOrder : Error processing new value"},
    {"slot without a box", "var s = arm().getSlot('plain'); [s.containsPoint(0, 0), s.intersectsSegment(-9, 0, 9, 0), "
                           "String(s.getBoundingBoxData())].join()",
     "false,0,null", ""},
    {"slot box class", "var a = arm(); a.advanceTime(0); var b = a.getSlot('s').getBoundingBoxData(); [b instanceof db.RectangleBoundingBoxData, "
                       "b.width, b.height].join()",
     "true,10,6", ""},
    {"slot intersectsSegment counts", "var s = arm().getSlot('s'); String(s.intersectsSegment(1, 2, 3, 4, null, null, null, 1))",
     "undefined", "wrong number of arguments: 8, was expecting 7"},
    {"child armature of a plain slot", "var s = arm().getSlot('plain'); s.setChildArmature(null); String(s.getChildArmature())",
     "null", ""},
    {"globalTransformMatrix and displayIndex", "var s = arm().getSlot('s'); [s.globalTransformMatrix === "
                                               "s.getGlobalTransformMatrix(), typeof s.displayIndex].join()",
     "true,number", ""},
    {"replaceDisplayData with null at -1", "var s = arm().getSlot('s'); s.replaceDisplayData(null, -1); 'ok'", "ok", ""},
};

// With no mask set, containsBoneMask accepts any name, even one that is no bone. addBoneMask('42')
// also takes in the bones below it, so g is inside and other is not; with false as second argument
// only "42" itself is added and c stays out. Adding a bone that does not exist leaves the mask
// empty, which again lets other through. For the properties, timeScale refuses NaN and '2' and
// stays 1, playTimes turns 2.7 into 2 and true into 1, and name stores 5 as the text "5".
const ScriptCase kAnimationStates[] = {
    {"fadeOut counts", "var st = arm().getAnimation().play('idle'); String(st.fadeOut())", "undefined",
     "wrong number of arguments: 0, was expecting 2"},
    {"fadeOut with one number", "var st = arm().getAnimation().play('idle'); st.fadeOut(0.3); st.isFadeOut()", "true", ""},
    {"fadeOut refuses a string", "var st = arm().getAnimation().play('idle'); String(st.fadeOut('0.3'))", "undefined",
     "js_kite_dragonbones_AnimationState_fadeOut : Error processing arguments"},
    {"bone masks", "var st = arm().getAnimation().play('idle'); var r = [st.containsBoneMask('x')]; st.addBoneMask('42'); "
                   "r.push(st.containsBoneMask('g'), st.containsBoneMask('other')); st.removeAllBoneMask(); "
                   "st.addBoneMask('42', false); r.push(st.containsBoneMask('c'), st.containsBoneMask('42')); "
                   "st.removeAllBoneMask(); st.addBoneMask('missing'); r.push(st.containsBoneMask('other')); r.join()",
     "true,true,false,false,true,true", ""},
    {"property conversions", "var st = arm().getAnimation().play('idle'); st.timeScale = NaN; st.timeScale = '2'; "
                             "var t = st.timeScale; st.playTimes = 2.7; var p = st.playTimes; st.playTimes = true; "
                             "st.name = 5; [t, p, st.playTimes, st.getName(), typeof st.name].join()",
     "1,2,1,5,string", "js_kite_dragonbones_AnimationState_set_timeScale : Error processing new value"},
    {"state data is the data's object", "var a = arm(); var st = a.getAnimation().play('run'); "
                                        "st.getAnimationData() === a.getArmatureData().getAnimation('run')",
     "true", ""},
    {"init refuses what no class stands for", "var a = arm(); var st = a.getAnimation().play('run'); "
                                              "String(st.init(a, a.getArmatureData().getAnimation('run'), null))",
     "undefined", "js_kite_dragonbones_AnimationState_init : Error processing arguments"},
};

// The static clock outlives the single rows, so the row that puts an armature on it takes the
// armature off again with setClock(null) and checks that the clock no longer contains it. play()
// without a name starts the default animation, which is idle in kTinyData, and before that the
// last animation name is empty. Optional arguments follow the same counting rule as elsewhere:
// play takes at most 2 and fadeIn at most 6, and the message names that upper limit. A refused
// timeScale leaves 1 in place.
const ScriptCase kClockAndAnimation[] = {
    {"static clock is one object", "db.WorldClock.getStaticClock() === db.WorldClock.getStaticClock()", "true", ""},
    {"factory clock twice, not the static one", "[F.getClock() === F.getClock(), F.getClock() === db.WorldClock.getStaticClock()].join()",
     "true,false", ""},
    {"a clock does not contain itself", "var c = db.WorldClock.getStaticClock(); c.contains(c)", "false", ""},
    {"contains an armature", "var a = arm(); var c = db.WorldClock.getStaticClock(); a.setClock(c); var r = [c.contains(a), "
                             "a.getClock() === c]; a.setClock(null); r.push(c.contains(a)); r.join()",
     "true,true,false", ""},
    {"contains refuses a bone", "var a = arm(); String(db.WorldClock.getStaticClock().contains(a.getBone('42')))",
     "undefined", "js_kite_dragonbones_WorldClock_contains : Error processing arguments"},
    {"setClock(null) detaches", "var c = F.getClock(); c.setClock(null); String(c.getClock())", "null", ""},
    {"play counts", "String(arm().getAnimation().play('idle', 1, 2))", "undefined",
     "wrong number of arguments: 3, was expecting 2"},
    {"fadeIn with seven", "String(arm().getAnimation().fadeIn('idle', 1, 1, 0, '', 3, 1))", "undefined",
     "wrong number of arguments: 7, was expecting 6"},
    {"fadeIn with a name", "var st = arm().getAnimation().fadeIn('run'); [st.getName(), st.isFadeIn()].join()", "run,true",
     ""},
    {"last animation before anything", "'[' + arm().getAnimation().getLastAnimationName() + ']'", "[]", ""},
    {"play without arguments", "var an = arm().getAnimation(); an.play(); an.getLastAnimationName()", "idle", ""},
    {"goto forms", "var an = arm().getAnimation(); var s = an.gotoAndStopByTime('run'); var p = an.gotoAndPlayByFrame('idle'); "
                   "[s.getCurrentTime(), p.getName(), p.isPlaying()].join()",
     "0,idle,true", ""},
    {"names are new arrays", "var an = arm().getAnimation(); an.getAnimationNames() !== an.getAnimationNames()", "true", ""},
    {"timeScale refuses a string", "var an = arm().getAnimation(); an.timeScale = 'x'; typeof an.timeScale + an.timeScale",
     "number1", "js_kite_dragonbones_Animation_set_timeScale : Error processing new value"},
    {"no configuration object", "String(arm().getAnimation().getAnimationConfig())", "null", ""},
    {"playConfig refuses null", "String(arm().getAnimation().playConfig(null))", "undefined",
     "js_kite_dragonbones_Animation_playConfig : Error processing arguments"},
    {"animations property", "var an = arm().getAnimation(); Object.keys(an.animations).join()", "idle,run", ""},
    {"getState", "var an = arm().getAnimation(); var st = an.play('run'); [an.getState('run') === st, "
                 "String(an.getState('x')), an.hasAnimation('idle')].join()",
     "true,null,true", ""},
};

// The factory has to come out of this table still holding "tiny", so the parse row removes its own
// "extra" data, and the rows for clear and removeDragonBonesData pass one argument too many and
// are stopped by the count check. replaceAnimation overrides by default, leaving only jump; with
// false it adds, and the names read idle, jump, run in name order, not in order of arrival. Event
// members accept null to clear a reference, but a slot given as the bone is refused and the
// earlier bone stays.
const ScriptCase kEventsAndFactory[] = {
    {"buildArmature counts", "String(F.buildArmature('t', 'tiny', '', '', 1))", "undefined",
     "wrong number of arguments: 5, was expecting 4"},
    {"buildArmature with a name", "F.buildArmature('t').getName()", "t", ""},
    {"missing data", "String(F.getDragonBonesData('x'))", "null", ""},
    {"getArmatureData", "[F.getArmatureData('t').name, F.getArmatureData('t', 'tiny') === F.getArmatureData('t'), "
                        "String(F.getArmatureData('t', 'x'))].join()",
     "t,true,null", ""},
    {"parse with the text only", "var d = F.parseDragonBonesData(JSON.stringify({name: 'extra', version: '5.5', frameRate: 24, "
                                 "armature: []})); var r = [d.name, F.getDragonBonesData('extra') === d]; "
                                 "F.removeDragonBonesData('extra'); r.push(String(F.getDragonBonesData('extra'))); r.join()",
     "extra,true,null", ""},
    {"addDragonBonesData refuses null", "String(F.addDragonBonesData(null))", "undefined",
     "js_kite_dragonbones_BaseFactory_addDragonBonesData : Error processing arguments"},
    {"data held under one name stays there", "F.addDragonBonesData(F.getDragonBonesData('tiny'), 'again'); "
                                             "String(F.getDragonBonesData('again'))",
     "null", ""},
    {"clear counts", "String(F.clear(true, 1))", "undefined", "wrong number of arguments: 2, was expecting 1"},
    {"replaceSkin counts", "var a = arm(); String(F.replaceSkin(a, a.getArmatureData().getDefaultSkin(), false))",
     "undefined", "wrong number of arguments: 3, was expecting 4"},
    {"replaceSkin refuses null", "String(F.replaceSkin(null, arm().getArmatureData().getDefaultSkin(), false, []))",
     "undefined", "js_kite_dragonbones_BaseFactory_replaceSkin : Error processing arguments"},
    {"replaceSkin refuses an exclude that is no array",
     "var a = arm(); String(F.replaceSkin(a, a.getArmatureData().getDefaultSkin(), false, 5))", "undefined",
     "js_kite_dragonbones_BaseFactory_replaceSkin : Error processing arguments"},
    {"replaceSkin and changeSkin", "var a = arm(); var k = a.getArmatureData().getDefaultSkin(); "
                                   "[F.replaceSkin(a, k, true, ['plain']), F.changeSkin(a, k, [])].join()",
     "true,true", ""},
    {"replaceAnimation overrides by default", "var a = arm(); var r = F.replaceAnimation(a, F.getArmatureData('u')); "
                                              "[r, a.getAnimation().getAnimationNames().join(' '), "
                                              "Object.keys(a.getAnimation().animations).join(' '), "
                                              "a.getAnimation().play('jump').getName()].join()",
     "true,jump,jump,jump", ""},
    {"replaceAnimation without override adds", "var a = arm(); F.replaceAnimation(a, F.getArmatureData('u'), false); "
                                               "a.getAnimation().getAnimationNames().join(' ')",
     "idle jump run", ""},
    {"replaceAnimation counts", "String(F.replaceAnimation(arm()))", "undefined",
     "wrong number of arguments: 1, was expecting 3"},
    {"replaceSlotDisplay", "var a = arm(); [F.replaceSlotDisplay('tiny', 't', 's', 'box', a.getSlot('s')), "
                           "F.replaceSlotDisplay('tiny', 't', 's', 'x', a.getSlot('s'), 0)].join()",
     "true,false", ""},
    {"replaceSlotDisplay counts", "String(F.replaceSlotDisplay('tiny', 't', 's', 'box', null, 0, 1))", "undefined",
     "wrong number of arguments: 7, was expecting 6"},
    {"replaceDisplay has no display objects to take", "var a = arm(); String(F.replaceDisplay(a.getSlot('s'), {}, 0))",
     "undefined", "js_kite_dragonbones_BaseFactory_replaceDisplay : Error processing arguments"},
    {"removeDragonBonesData counts", "String(F.removeDragonBonesData('x', true, 1))", "undefined",
     "wrong number of arguments: 3, was expecting 2"},
    {"event fields", "var e = H.newEvent(); var a = arm(); e.type = 5; e.name = 'hit'; e.armature = a; e.bone = a.getBone('42'); "
                     "e.slot = a.getSlot('s'); var r = [typeof e.type + e.type, e.name, e.getArmature() === a, "
                     "e.getBone() === a.getBone('42'), e.getSlot() === a.getSlot('s'), String(e.getData()), "
                     "String(e.getAnimationState())]; e.bone = null; r.push(String(e.getBone())); r.join()",
     "string5,hit,true,true,true,null,null,null", ""},
    {"event bone refuses a slot", "var e = H.newEvent(); var a = arm(); e.bone = a.getBone('42'); e.bone = a.getSlot('s'); "
                                  "e.getBone() === a.getBone('42')",
     "true", "js_kite_dragonbones_EventObject_set_bone : Error processing new value"},
    {"a buffered action", "var a = arm(); var e = H.newEvent(); a._bufferAction(e, true); a._bufferAction(e, false); 'ok'",
     "ok", ""},
    {"actionDataToInstance refuses null", "String(db.EventObject.actionDataToInstance(null, null, null))", "undefined",
     "js_kite_dragonbones_EventObject_actionDataToInstance : Error processing arguments"},
};

// The table tests differ only in the rows they run. They share the machine and factory from
// SetUpTestSuite, so a failure in one table can come from data that an earlier table changed.
// "db.js" is the script name the cases are evaluated under.
TEST_F(DragonBonesBindingsTest, PooledObjectsMatricesAndTransforms) { kite::testing::expectCases(kPooledObjects, "db.js"); }
TEST_F(DragonBonesBindingsTest, AtlasTextureAndUserData) { kite::testing::expectCases(kAtlasAndUserData, "db.js"); }
TEST_F(DragonBonesBindingsTest, BoundingBoxes) { kite::testing::expectCases(kBoundingBoxes, "db.js"); }
TEST_F(DragonBonesBindingsTest, ArmatureAndDragonBonesData) { kite::testing::expectCases(kArmatureData, "db.js"); }
TEST_F(DragonBonesBindingsTest, BoneSlotSkinAndAnimationData) {
    kite::testing::expectCases(kBoneSlotSkinAnimationData, "db.js");
}
TEST_F(DragonBonesBindingsTest, ArmaturesAndTransformObjects) { kite::testing::expectCases(kArmatures, "db.js"); }
TEST_F(DragonBonesBindingsTest, BonesAndSlots) { kite::testing::expectCases(kBonesAndSlots, "db.js"); }
TEST_F(DragonBonesBindingsTest, AnimationStates) { kite::testing::expectCases(kAnimationStates, "db.js"); }
TEST_F(DragonBonesBindingsTest, ClocksAndAnimations) { kite::testing::expectCases(kClockAndAnimation, "db.js"); }
TEST_F(DragonBonesBindingsTest, EventsAndFactory) { kite::testing::expectCases(kEventsAndFactory, "db.js"); }

// dispose() only queues, so an armature still answers until H.advance(0) recycles it; then its
// bones, slots, states and also views such as g and m lose their native side. The first row's
// pattern uses [^]* between messages to span line breaks, so the seven errors must appear in the
// order of the calls. In the address row up to four new armatures are searched until the pool
// hands out the old bone's memory, and the script object found there must be a new one. The loop
// rows compare counts before and after, so leftovers of earlier tests do not matter.
const ScriptCase kLifetimes[] = {
    {"kept objects after dispose and the next advance",
     "var a = arm(); var b = a.getBone('42'), s = a.getSlot('s'), st = a.getAnimation().play('idle'); "
     "var g = b.getGlobal(), m = s.globalTransformMatrix, an = a.getAnimation(); a.dispose(); H.advance(0); "
     "[a.getName(), b.getName(), s.getName(), st.getName(), g.x, m.a, an.isPlaying()].map(String).join()",
     "undefined,undefined,undefined,undefined,undefined,undefined,undefined",
     "Armature_getName : Invalid Native Object[^]*Bone_getName : Invalid Native Object[^]*"
     "Slot_getName : Invalid Native Object[^]*AnimationState_getName : Invalid Native Object[^]*"
     "Transform_get_x : Invalid Native Object[^]*Matrix_get_a : Invalid Native Object[^]*"
     "Animation_isPlaying : Invalid Native Object"},
    {"disposed but not yet released", "var a = arm(); a.dispose(); var n = a.getName(); H.advance(0); n", "t", ""},
    {"the next object at that address gets a new script object",
     "var a = arm(); var b = a.getBone('42'); var at = H.addressOf(b); a.dispose(); H.advance(0); "
     "var reused = null; for (var i = 0; i < 4 && !reused; i++) { var n = arm(); "
     "n.getBones().forEach(function (x) { if (H.addressOf(x) === at) reused = x; }); } "
     "[reused !== null, reused !== b, typeof reused.getName()].join()",
     "true,true,string", ""},
    {"a recycle during a collection ends at the next pool clear",
     "var a = arm(); var b = a.getBone('42'); H.returnWhileCollecting(a); var during = H.addressOf(b) !== 0; "
     "H.clearAutoreleasePool(); [during, H.addressOf(b), String(b.getName())].join()",
     "true,0,undefined", "Bone_getName : Invalid Native Object"},
    {"a kept rectangle view of recycled texture data",
     "var x = H.newAtlas().createTexture(); var r = x.getRegion(); x.returnToPool(); "
     "String(r.width)",
     "undefined", "Rectangle_get_width : Invalid Native Object"},
    {"script-made boxes are made", "H.collectGarbage(); H.collectGarbage(); var liveBefore = H.liveRuntimeObjects(); (function () { for (var i = 0; i < 100; i++) "
                                   "new db.PolygonBoundingBoxData(); })(); H.liveRuntimeObjects() - liveBefore",
     "100", ""},
    {"and deleted by their finalizer", "H.collectGarbage(); H.collectGarbage(); H.liveRuntimeObjects() - liveBefore", "0",
     ""},
    {"10,000 build and dispose cycles leave no bound script object",
     "H.advance(0); H.collectGarbage(); H.clearAutoreleasePool(); var before = [H.pairedObjects(), H.viewOwners()]; for (var i = 0; i < 10000; i++) { var a = arm(); "
     "a.getBone('42').getGlobal(); a.getSlot('s').globalTransformMatrix; a.getAnimation().play('run'); "
     "a.getArmatureData(); a.dispose(); H.advance(0); } "
     "H.collectGarbage(); H.clearAutoreleasePool(); [H.pairedObjects() - before[0], H.viewOwners() - before[1]].join()",
     "0,0", ""},
    {"the rectangle class outlives collections", "H.collectGarbage(); var r = db.TextureData.createRectangle(); r.x = 2; r.x",
     "2", ""},
};

// The rows have to run in order and in one machine: the finalizer row reads the global liveBefore
// that the row before it set, expecting first 100 more objects than that and then 0 more. The 100
// boxes are made inside a function and not stored, so the collection that follows can reach them.
TEST_F(DragonBonesBindingsTest, LifetimesAcrossRecycling) { kite::testing::expectCases(kLifetimes, "db.js"); }

template <typename T>
void expectKey(const char* key, const char* scriptName) {
    // Adds the key to any failure reported below, because the assertions alone would not tell
    // which of the calls with different types failed.
    SCOPED_TRACE(key);
    // The keys are the type names of the Itanium C++ ABI, which GCC and Clang use: N and E enclose
    // a nested name and each part is preceded by its length. For Slot this gives 11 for
    // dragonBones and 4 for Slot, so "N11dragonBones4SlotE". A compiler with another ABI returns
    // different text and fails here. Moving or renaming a class changes its key.
    EXPECT_STREQ(typeid(T).name(), key);
    se::Class* registered = se::ClassRegistry::find(key);
    // Has to come before getName() below, which dereferences the pointer. The ASSERT leaves only
    // this function, so the caller goes on to check the remaining classes.
    ASSERT_NE(registered, nullptr);
    // A class can be reached by its registry key and by its C++ type, and both routes have to lead
    // to the same object. Otherwise a native object could be wrapped in one class and checked
    // against another.
    EXPECT_EQ(registered, kb::KeptClass<T>::cls);
    // Wrapping the expected name in std::string makes this compare the text and not a pointer.
    EXPECT_EQ(registered->getName(), std::string(scriptName));
}

TEST_F(DragonBonesBindingsTest, RegistryKeysAndPrototypeChains) {
    // The calls follow the same order as the namespace row further down, which makes it easier to
    // keep the two lists in step when a class is added.
    expectKey<BaseObject>("N11dragonBones10BaseObjectE", "BaseObject");
    expectKey<TransformObject>("N11dragonBones15TransformObjectE", "TransformObject");
    expectKey<Slot>("N11dragonBones4SlotE", "Slot");
    expectKey<Matrix>("N11dragonBones6MatrixE", "Matrix");
    expectKey<BoundingBoxData>("N11dragonBones15BoundingBoxDataE", "BoundingBoxData");
    expectKey<PolygonBoundingBoxData>("N11dragonBones22PolygonBoundingBoxDataE", "PolygonBoundingBoxData");
    expectKey<Transform>("N11dragonBones9TransformE", "Transform");
    expectKey<Animation>("N11dragonBones9AnimationE", "Animation");
    expectKey<TextureData>("N11dragonBones11TextureDataE", "TextureData");
    expectKey<BaseFactory>("N11dragonBones11BaseFactoryE", "BaseFactory");
    expectKey<WorldClock>("N11dragonBones10WorldClockE", "WorldClock");
    expectKey<TextureAtlasData>("N11dragonBones16TextureAtlasDataE", "TextureAtlasData");
    expectKey<AnimationState>("N11dragonBones14AnimationStateE", "AnimationState");
    expectKey<BoneData>("N11dragonBones8BoneDataE", "BoneData");
    expectKey<EllipseBoundingBoxData>("N11dragonBones22EllipseBoundingBoxDataE", "EllipseBoundingBoxData");
    expectKey<ArmatureData>("N11dragonBones12ArmatureDataE", "ArmatureData");
    expectKey<Armature>("N11dragonBones8ArmatureE", "Armature");
    expectKey<Bone>("N11dragonBones4BoneE", "Bone");
    expectKey<UserData>("N11dragonBones8UserDataE", "UserData");
    expectKey<RectangleBoundingBoxData>("N11dragonBones24RectangleBoundingBoxDataE", "RectangleBoundingBoxData");
    expectKey<SkinData>("N11dragonBones8SkinDataE", "SkinData");
    expectKey<EventObject>("N11dragonBones11EventObjectE", "EventObject");
    expectKey<SlotData>("N11dragonBones8SlotDataE", "SlotData");
    expectKey<DragonBonesData>("N11dragonBones15DragonBonesDataE", "DragonBonesData");
    expectKey<AnimationData>("N11dragonBones13AnimationDataE", "AnimationData");
    // parent() takes the prototype above a class and looks through the namespace for the class
    // that owns it. It returns that class's name, '-' when the chain ends at Object.prototype, or
    // '?' when the parent is a prototype not found on the namespace; Slot, for example, gives
    // TransformObject. The second row depends on Object.keys listing names in the order they were
    // added, so registering the classes in another order fails it even if each class is correct.
    // Its filter drops the names with the listed beginnings before comparing.
    const ScriptCase chains[] = {
        {"parents", "function parent(c) { var p = Object.getPrototypeOf(db[c].prototype); "
                    "for (var k in db) if (db[k].prototype === p) return k; return p === Object.prototype ? '-' : '?'; } "
                    "['BaseObject', 'TransformObject', 'Slot', 'Matrix', 'BoundingBoxData', 'PolygonBoundingBoxData', "
                    "'Transform', 'Animation', 'TextureData', 'BaseFactory', 'WorldClock', 'TextureAtlasData', "
                    "'AnimationState', 'BoneData', 'EllipseBoundingBoxData', 'ArmatureData', 'Armature', 'Bone', "
                    "'UserData', 'RectangleBoundingBoxData', 'SkinData', 'EventObject', 'SlotData', 'DragonBonesData', "
                    "'AnimationData'].map(function (c) { return c + ':' + parent(c); }).join(' ')",
         "BaseObject:- TransformObject:BaseObject Slot:TransformObject Matrix:- BoundingBoxData:BaseObject "
         "PolygonBoundingBoxData:BoundingBoxData Transform:- Animation:BaseObject TextureData:BaseObject BaseFactory:- "
         "WorldClock:- TextureAtlasData:BaseObject AnimationState:BaseObject BoneData:BaseObject "
         "EllipseBoundingBoxData:BoundingBoxData ArmatureData:BaseObject Armature:BaseObject Bone:TransformObject "
         "UserData:BaseObject RectangleBoundingBoxData:BoundingBoxData SkinData:BaseObject EventObject:BaseObject "
         "SlotData:BaseObject DragonBonesData:BaseObject AnimationData:-",
         ""},
        {"the order of the runtime's classes on the namespace",
         "Object.keys(db).filter(function (k) { return !/^(Kite|AttachUtilBase|RealTimeAttachUtil|"
         "CacheModeAttachUtil|ArmatureCacheMgr)/.test(k); }).join(' ')",
         "BaseObject TransformObject Slot Matrix BoundingBoxData PolygonBoundingBoxData Transform Animation TextureData "
         "BaseFactory WorldClock TextureAtlasData AnimationState BoneData EllipseBoundingBoxData ArmatureData Armature "
         "Bone UserData RectangleBoundingBoxData SkinData EventObject SlotData DragonBonesData AnimationData",
         ""},
    };
    kite::testing::expectCases(chains, "db.js");
}

// Last: each restart makes a new machine, factory and prelude.
TEST_F(DragonBonesBindingsTest, RestartTearsTheRuntimeDown) {
    // Filled again by each evalCapturing call below, so it has to be read before the next script
    // is run.
    std::string errors;
    // The armatures are stored in a global, so they and the requested view are still alive and
    // referenced from script when the cleanup runs.
    kite::testing::evalCapturing("var kept = [arm(), arm()]; kept[0].getBone('42').getGlobal(); 'ok'", "db.js", &errors);
    // Read right before the restart and not written as a fixed number, because objects left by
    // earlier tests are counted too. Anything borrowed or recycled between this line and the
    // cleanup would make it differ from the printed count.
    const size_t live = BaseObject::getAllObjects().size();
    const std::string printed = restart();
    // The line break at the end pins the whole number. Without it a live count of 12 would also be
    // found in a printed 123.
    EXPECT_NE(printed.find("Starting to cleanup dragonbones object, count: " + std::to_string(live) + "\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("After cleanup, dragonbones object remained count: 0\n"), std::string::npos) << printed;
    // The remaining count alone is not enough: this also demands that the cleanup names no single
    // object as leaked.
    EXPECT_EQ(printed.find("Leak dragonbones object"), std::string::npos) << printed;
    // Repeats the cycle with a fresh machine in each round, so state that survives a teardown has
    // 100 chances to pile up or to upset the next start. An armature with a view and a playing
    // animation is left undisposed each time, so the teardown always has something to take down.
    for (int i = 0; i < 100; ++i) {
        kite::testing::evalCapturing("var a = arm(); a.getSlot('s').globalTransformMatrix; a.getAnimation().play('idle'); "
                                     "H.advance(0.1); 'ok'",
                                     "db.js", &errors);
        // Checks this round's script before its machine is torn down, so an error is reported with
        // the round in which it happened and the loop stops there.
        ASSERT_EQ(errors, "") << i;
        // An error in the new machine's prelude is reported by the EXPECT inside restart(),
        // separately from the printed text that is checked here.
        const std::string round = restart();
        ASSERT_NE(round.find("After cleanup, dragonbones object remained count: 0\n"), std::string::npos) << round;
    }
    // The last restart has already started a new machine, but its prelude only fetches the factory
    // and builds no armature. Any owner still counted here would therefore have been left over
    // from a machine that is gone.
    EXPECT_EQ(kb::DragonBonesViews::ownerCount(), 0u);
}

}  // namespace
