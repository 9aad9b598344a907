// `middleware.ParticleSimulator` seen from script: its defaults and conversions, frames
// driven through the middleware manager on a node with a custom assembler, and the two
// callbacks.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "bindings/core/ClassBinding.h"
#include "bindings/gfx/auto/jsb_gfx_auto.h"
#include "bindings/middleware/auto/jsb_kite_editor_support_auto.h"
#include "bindings/middleware/auto/jsb_kite_particle_auto.h"
#include "bindings/renderer/auto/jsb_renderer_auto.h"
#include "foundation/AutoreleasePool.h"
#include "middleware/MiddlewareManager.h"
#include "particle/ParticleSimulator.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/scene/CustomAssembler.h"
#include "scripting/jswrapper/SeApi.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "tests/renderer/scene/NodePoolBuilder.h"

namespace {

namespace kb = kite::bindings;
using kite::ParticleSimulator;
using kite::renderer::NodeProxy;

// Node proxies come from the game's node pool; the tests make theirs natively.
kite::renderer::test::NodePoolBuilder& nodes() {
    // Held by a pointer that is not deleted, so nodes stay valid through engine cleanup and static
    // destruction.
    static auto* builder = new kite::renderer::test::NodePoolBuilder();
    return *builder;
}

// Has no state: it only gives the static helper functions a class to be bound on.
struct Helpers {};

// Every call adds a new node with its own assembler, all in one unit that is created on the first
// call, so simulators in different cases do not share a node.
NodeProxy* customNode() {
    static const size_t unit = nodes().addUnit(256);
    NodeProxy* node = nodes().addNode(unit);
    auto* assembler = new kite::renderer::CustomAssembler();
    node->setAssembler(assembler);
    // Drops the creator's reference after the node has taken the assembler, leaving the node as
    // its owner. Released earlier, the assembler would be gone before it could be set.
    assembler->release();
    return node;
}

// Reads the colour natively, so a case sees what the setter stored after conversion and not what
// script passed in.
int32_t startRed(ParticleSimulator* simulator) { return simulator->getStartColor().r; }

constexpr kb::SourceFile kTestSource = kb::sourceFile("tests/ParticleBindingsTest.cpp");

// The compile-time description that bindClass and registerModule take as a template argument.
// `source` is the address of a constant, which therefore needs static storage, as kTestSource has
// at namespace scope.
struct HelperModule {
    static constexpr const char* name = "helpers";
    static constexpr const char* prefix = "js_helpers_";
    static constexpr const kb::SourceFile* source = &kTestSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};

// Script reaches the functions as helpers.scene.customNode and helpers.scene.startRed. With
// neither constructor nor finalizer, the class is no more than a holder for them.
constexpr auto kHelpers = kb::bindClass<HelperModule, Helpers>("scene", kb::noConstructor, kb::noFinalizer)
    .rows(kb::staticFunction("customNode", &customNode), kb::staticFunction("startRed", &startRed));

// The script side's tie between an owner and a function, and a simulator ready to draw.
const char* const kPrelude = R"(
var jsb = { ties: 0,
            registerNativeRef: function (owner, target) { jsb.ties++; },
            unregisterNativeRef: function (owner, target) { jsb.ties--; } };
var M = middleware.MiddlewareManager.getInstance();
function drawing(rate, total, life) {
    var p = new middleware.ParticleSimulator();
    p.bindNodeProxy(helpers.scene.customNode());
    p.setEffect(new renderer.EffectVariant());
    p.updateUVs([0, 1, 1, 1, 0, 0, 1, 0]);
    p.emissionRate = rate; p.totalParticles = total; p.life = life;
    p.onEnable();
    return p;
}
function counts(p, dt, frames) {
    var out = [];
    for (var i = 0; i < frames; i++) { M.render(dt); out.push(p.getParticleCount()); }
    p.onDisable();
    return out.join();
}
// The frames (1-based) in which each callback came.
function callFrames(p, dt, frames) {
    var calls = { stop: [], finished: [] }, frame = 0, self = true;
    p.setStopCallback(function () { calls.stop.push(frame); self = self && this === p; });
    p.setFinishedCallback(function () { calls.finished.push(frame); self = self && this === p; });
    calls.run = function (n) { for (var i = 0; i < n; i++) { frame++; M.render(dt); } };
    calls.text = function () { return 'stop ' + calls.stop.join() + ' finished ' + calls.finished.join() + (self ? '' : ' wrong this'); };
    return calls;
}
)";

// The engine, the prelude's globals and the pool are shared by the suite. A case that enables a
// simulator should disable it again, or later M.render calls would go on driving it.
class ParticleBindingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The pool comes before the engine start, so that objects autoreleased during registration
        // and in the cases have a pool to go into.
        pool = new kite::AutoreleasePool("particle bindings");
        ASSERT_TRUE(kite::testing::startEngineWith(registerGfxModule, registerRendererModule, registerMiddlewareModule,
                                                   registerParticleModule, kb::registerModule<HelperModule, kHelpers>));
        ASSERT_TRUE(se::ScriptEngine::getInstance()->evalString(kPrelude));
    }
    // Goes from users to used: script objects first, then what the pool still holds, then the
    // manager that drives the simulators, and the device last.
    static void TearDownTestSuite() {
        se::ScriptEngine::getInstance()->cleanup();
        delete pool;
        kite::middleware::MiddlewareManager::destroyInstance();
        kite::renderer::DeviceGraphics::destroy();
    }
    static kite::AutoreleasePool* pool;
};

kite::AutoreleasePool* ParticleBindingsTest::pool = nullptr;

// At rate 10 a particle is due every 0.1 s, which is three frames of 1/30 s; the first shows in
// frame 4, when 0.133 s have passed, and the second in frame 7. At rate 60 and 1/60 s the first
// frame likewise gives none and each later one adds one. Colour 300 keeps 300 - 256 = 44, and a
// total of 4294967296, which is 2 to the 32nd, reads back as 0. With duration 0.05, one frame
// (0.033 s) is too short and two (0.067 s) are enough, so stop calls begin in frame 2.
const kite::testing::ScriptCase kCases[] = {
    {"defaults", "var p = new middleware.ParticleSimulator(); [p.duration, p.aspectRatio, p.positionType, "
                 "p.totalParticles, p.rotationIsDir, p.active(), p.getParticleCount()].join()",
     "-1,1,0,0,false,false,0", ""},
    {"total wider than 32 bits reads its low bits",
     "var p = new middleware.ParticleSimulator(); p.totalParticles = 4294967296; var a = p.totalParticles;"
     "p.totalParticles = -1; a + ',' + p.totalParticles",
     "0,4294967295", ""},
    {"position type that does not convert",
     "var p = new middleware.ParticleSimulator(); p.positionType = 'abc'; p.positionType", "0",
     "js_kite_particle_ParticleSimulator_set_positionType : Error processing new value"
     "\\[ERROR\\] Failed to invoke js_kite_particle_ParticleSimulator_set_positionType, location: "
     ".*jsb_kite_particle_auto"},
    {"colour with three channels",
     "var p = new middleware.ParticleSimulator(); p.setStartColor(10, 0, 0, 255); p.setStartColor(1, 2, 3);"
     "helpers.scene.startRed(p)",
     "10", "wrong number of arguments: 3, was expecting 4\n\\[ERROR\\] Failed to invoke "
           "js_kite_particle_ParticleSimulator_setStartColor"},
    {"colour bytes keep their low 8 bits",
     "var p = new middleware.ParticleSimulator(); p.setStartColor(300, 0, 0, 255); helpers.scene.startRed(p)", "44",
     ""},
    {"texture coordinates that are not numbers",
     "var p = new middleware.ParticleSimulator(); p.updateUVs('x')", "undefined",
     "js_kite_particle_ParticleSimulator_updateUVs : Error processing arguments"},
    {"another class's object as the node",
     "var p = new middleware.ParticleSimulator(); p.bindNodeProxy(new renderer.EffectVariant())", "undefined",
     "js_kite_particle_ParticleSimulator_bindNodeProxy : Error processing arguments"},
    {"rate 10 at 30 frames per second", "var p = drawing(10, 100, 100); p.reset(); counts(p, 1 / 30, 7)", "0,0,0,1,1,1,2", ""},
    {"rate 60 at 60 frames per second", "var p = drawing(60, 100, 100); p.reset(); counts(p, 1 / 60, 6)",
     "0,1,2,3,4,5", ""},
    {"a new simulator calls nothing before reset",
     "var p = drawing(10, 100, 100); p.duration = 0; var c = callFrames(p, 1 / 30); c.run(3); p.onDisable();"
     "c.text() + ' count ' + p.getParticleCount()",
     "stop  finished  count 0", ""},
    {"stop callback from the second frame after reset, every frame",
     "var p = drawing(10, 100, 100); p.duration = 0.05; var c = callFrames(p, 1 / 30); p.reset(); c.run(4);"
     "p.onDisable(); c.text()",
     "stop 2,3,4 finished ", ""},
    {"stop in the stop callback ends the calls",
     "var p = drawing(10, 100, 100); p.duration = 0.05; var c = callFrames(p, 1 / 30);"
     "p.setStopCallback(function () { c.stop.push(0); p.stop(); }); p.reset(); c.run(8); p.onDisable(); c.text()",
     "stop 0 finished 2", ""},
    {"stopped without particles finishes once, in the next frame",
     "var p = drawing(10, 100, 100); var c = callFrames(p, 1 / 30); p.reset(); p.stop(); c.run(3); p.onDisable();"
     "c.text()",
     "stop  finished 1", ""},
    {"a cleared finished callback is not called",
     "var p = drawing(10, 100, 100); var c = callFrames(p, 1 / 30); p.setFinishedCallback(null); p.reset(); p.stop();"
     "c.run(2); p.onDisable(); c.text()",
     "stop  finished ", ""},
    {"render outside the manager's pass simulates nothing",
     "var p = drawing(1000, 100, 100); p.reset(); p.render(1 / 30); p.getParticleCount()", "0", ""},
    {"without a node or an effect nothing moves",
     "var a = drawing(0, 0, 0.001), b = drawing(0, 0, 0.001); a.bindNodeProxy(undefined); b.setEffect(null);"
     "var o = { x: 0, y: 0, z: 0 }; a.emitParticle(o); b.emitParticle(o); M.render(1 / 30); a.onDisable();"
     "b.onDisable(); a.getParticleCount() + ',' + b.getParticleCount()",
     "1,1", ""},
    {"a bound simulator's short-lived particle dies",
     "var p = drawing(0, 0, 0.001); p.emitParticle({ x: 0, y: 0, z: 0 }); M.render(1 / 30); p.onDisable();"
     "p.getParticleCount()",
     "0", ""},
    {"ctor lets an object's simulator go and binds a new one",
     "var p = new middleware.ParticleSimulator(); p.life = 5; p.ctor(); p.life", "0", ""},
    {"a drawing simulator let go by ctor leaves the manager",
     "var p = drawing(0, 0, 10); p.emitParticle({ x: 0, y: 0, z: 0 }); p.ctor(); M.render(1 / 30);"
     "p.getParticleCount()",
     "0", ""},
};

// Some rows only make sense beside another. A particle with a life of 0.001 s dies in one frame of
// 1/30 s when node and effect are bound, so the count of 1 without them shows that no simulation
// ran. Where the stop callback is replaced, its 0 is just a marker, as the frame counter is local
// to callFrames.
TEST_F(ParticleBindingsTest, ScriptCases) {
    kite::testing::expectCases(kCases, "particle.js");
    // Frees what the cases autoreleased now, instead of leaving it in the pool until the suite is
    // torn down.
    pool->clear();
}

// 31 properties, 22 functions ("ctor" among them) and the constructor.
TEST_F(ParticleBindingsTest, ClassSitsOnTheMiddlewareObjectWithItsMembers) {
    std::string errors;
    // getOwnPropertyNames lists accessors, functions and `constructor` alike, so 31 + 22 + 1 = 54,
    // and adding or removing a bound member means changing this number. The typeof check shows
    // that the particle module extended the `middleware` object and did not replace it, since
    // MiddlewareManager is still there.
    EXPECT_EQ(kite::testing::evalCapturing(
                  "var proto = middleware.ParticleSimulator.prototype; var names = Object.getOwnPropertyNames(proto);"
                  "[names.length, typeof middleware.MiddlewareManager].join()",
                  "particle.js", &errors),
              "54,function");
    EXPECT_EQ(errors, "");
}

}  // namespace
