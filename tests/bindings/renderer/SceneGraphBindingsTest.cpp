// Memory pools, node proxies, render data, the render flow and the assemblers seen from
// script: what script hands over is checked before anything native reads it, and one
// frame that script built is drawn and read back from the view.
#include <GLES3/gl3.h>

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/core/ScriptTypedArrays.h"
#include "bindings/gfx/auto/jsb_gfx_auto.h"
#include "bindings/gfx/manual/jsb_gfx_manual.h"
#include "bindings/renderer/auto/jsb_renderer_auto.h"
#include "bindings/renderer/manual/jsb_renderer_manual.h"
#include "foundation/math/Vec2.h"
#include "renderer/core/ForwardRenderer.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/GLCallRecorder.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "tests/support/ColorTarget.h"
#include "scripting/jswrapper/SeApi.h"

namespace {

using namespace kite::renderer;

// Side of the square view in pixels. kFrameScript repeats it as the literal 8, 8 in fr.init, since
// script cannot see this constant, so both must change together. With 8 pixels across, clip
// coordinate c lies at (c + 1) / 2 * 8, which puts -0.5 at pixel edge 2 and 0.5 at edge 6; the
// pixel checks below rest on that.
constexpr int kViewSize = 8;

// The application's view: headless surfaces have no framebuffer 0, so the view is a
// framebuffer of our own, bound when the device is made (which takes it as its default).
// Never destroyed, as the surface is not.
GLuint viewFramebuffer() {
    // Built on the first call and shared by later ones, so a GL context must be current by then.
    // SetUpTestSuite makes that first call right after makeCurrent(), and pixelAt then reads the
    // same framebuffer.
    static auto* view = new kite::testing::ColorTarget(kViewSize, kViewSize, true);
    return view->framebuffer;
}

// Reads one pixel of the view. GL counts from the lower left corner, so (7, 7) is the upper right
// one. The channels are widened to int to compare with the plain int arrays of the tests.
std::array<int, 4> pixelAt(int x, int y) {
    std::array<uint8_t, 4> pixel{};
    // Drawing may leave another framebuffer bound, and glReadPixels reads whichever is bound for
    // reading. GL_FRAMEBUFFER sets the read and the draw binding together, so the view also stays
    // the draw target afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer());
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// One engine and one device serve the whole suite, so script globals outlive a test. Each test
// evaluates kPrelude again, which puts a new pool and new unit arrays in those globals and so
// frees it from what an earlier test changed or destroyed.
class SceneGraphBindingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(kite::testing::headlessSurface().makeCurrent());
        // Goes before the engine starts, because from then on a script can call
        // gfx.Device.getInstance() and bring the device into being.
        glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer());
        installScriptTypedArrayHooks();
        // The source is static state of ForwardRenderer rather than of one renderer, so it
        // outlasts each renderer made by script and has to be taken back in TearDownTestSuite. The
        // lambda needs no capture because kViewSize is a compile-time constant.
        ForwardRenderer::setViewSizeSource([] { return kite::Vec2(kViewSize, kViewSize); });
        // Both namespaces go into one engine because renderer objects take gfx ones: RenderFlow is
        // made with the gfx device, and the sprite in kFrameScript is given a
        // gfx.VertexFormatNative.
        ASSERT_TRUE(kite::testing::startEngineWith(registerGfxModule, registerGfxManualBindings,
                                                   registerRendererModule, registerRendererManualBindings));
    }
    static void TearDownTestSuite() {
        // Script still holds the device, pools, flows and vertex formats as globals at this point.
        // Cleaning up the engine first lets them go while the device exists; the other order would
        // leave them referring to a device that is gone.
        se::ScriptEngine::getInstance()->cleanup();
        ForwardRenderer::setViewSizeSource(nullptr);
        DeviceGraphics::destroy();
    }

    // Runs script that is expected to log no error and returns its last value as text, which is
    // why the larger scripts end in a bare `true`. A function that returns a value cannot use
    // ASSERT, so a caller that cannot go on after a failure has to check the result itself.
    static std::string evalQuiet(const std::string& code) {
        std::string errors;
        const std::string result = kite::testing::evalCapturing(code, "scene.js", &errors);
        EXPECT_EQ(errors, "") << code;
        return result;
    }
};

// A unit of `n` slots with arrays of the element types the pool reads.
const char* const kPrelude = R"(
var device = gfx.Device.getInstance();
function unitArrays(n) {
    return { unitInfo: new Uint16Array([0, 1]), slotInfo: new Uint16Array(2 * n).fill(1),
             dirty: new Uint32Array(n), trs: new Float32Array(10 * n), local: new Float32Array(16 * n),
             world: new Float32Array(16 * n), parent: new Uint32Array(2 * n), zOrder: new Int32Array(n),
             cull: new Int32Array(n).fill(1), opacity: new Uint8Array(n).fill(255), is3D: new Uint8Array(n),
             node: new Float64Array(n), skew: new Float32Array(2 * n) };
}
function nodeArgs(a) {
    return [a.dirty, a.trs, a.local, a.world, a.parent, a.zOrder, a.cull, a.opacity, a.is3D, a.node, a.skew];
}
function bindUnit(pool, id, a) {
    pool.updateCommonData(id, a.unitInfo, a.slotInfo);
    pool.updateNodeData.apply(pool, [id].concat(nodeArgs(a)));
}
var pool = new renderer.NodeMemPool();
var unit0 = unitArrays(4);
bindUnit(pool, 0, unit0);
true
)";

// Each row holds a name, a script, its result as text and a pattern for the logged error. The rows
// share one pool and depend on their order. At first the pool holds unit 0 alone, so 1 is the next
// free id and 2 is refused; the third row takes id 1, and the two array rows after it reuse that
// id with one wrong array each, so that only the array can be the cause. A refused call does not
// throw: the first row goes on to its 'done'.
const kite::testing::ScriptCase kPoolCases[] = {
    {"an id past the next place is refused",
     "var a = unitArrays(2); pool.updateNodeData.apply(pool, [2].concat(nodeArgs(a))); 'done'", "done",
     "js_renderer_NodeMemPool_updateNodeData\nunit id is not a place of the pool"},
    {"a negative id is refused", "pool.updateCommonData(-1, unit0.unitInfo, unit0.slotInfo)", "undefined",
     "js_renderer_MemPool_updateCommonData\nunit id is not a place of the pool"},
    {"the next id makes a unit a proxy can take",
     "var unit1 = unitArrays(2); bindUnit(pool, 1, unit1); new renderer.NodeProxy(1, 1, 'b', 'b').isValid()", "true",
     ""},
    {"a flag-word array of another element type is refused",
     "var a = unitArrays(2); a.dirty = new Float32Array(2); pool.updateNodeData.apply(pool, [1].concat(nodeArgs(a)))",
     "undefined", "updateNodeData\nexpects a Uint32Array[^]*Failed to invoke"},
    {"a plain object as the transform array is refused",
     "var a = unitArrays(2); a.trs = { length: 20 }; pool.updateNodeData.apply(pool, [1].concat(nodeArgs(a)))",
     "undefined", "updateNodeData\nexpects a Float32Array"},
    {"a number as the unit state is refused", "pool.updateCommonData(0, 7, unit0.slotInfo)", "undefined",
     "updateCommonData\nexpects a Uint16Array"},
    {"the node pool answers the common calls through its prototype",
     "[pool.updateCommonData === renderer.MemPool.prototype.updateCommonData,"
     " typeof pool.removeCommonData].join()",
     "true,function", ""},
    {"removing a place the pool does not have", "pool.removeNodeData(40)", "undefined",
     "js_renderer_NodeMemPool_removeNodeData\nunit id is not a place of the pool"},
    {"a plain memory pool", "var m = new renderer.MemPool(); m.updateCommonData(0, new Uint16Array(2),"
                            " new Uint16Array(4)); m.removeCommonData(0); m.removeCommonData(1)",
     "undefined", "js_renderer_MemPool_removeCommonData\nunit id is not a place"},
};

// The unit has four slots, so slot 4 is the first past its arrays. A refused constructor still
// gives script an object, but one with nothing native behind it, hence the second error when
// isValid() is called. Values per slot set the offsets: the parent pair of slot 2 is at 4 and 5,
// and the matrix of slot 1 starts at 16. The constructor resets that pair to 0xFFFFFFFF and clears
// bit 0x10000000 but keeps 0x80, so 0x10000080 reads back as 80.
const kite::testing::ScriptCase kNodeCases[] = {
    {"valid until destroyed", "var p = new renderer.NodeProxy(0, 0, 'a', 'a'); var v = p.isValid();"
                              "p.destroyImmediately(); p.destroyImmediately(); [v, p.isValid()].join()",
     "true,false", ""},
    {"a slot past the unit's arrays binds nothing", "var p = new renderer.NodeProxy(0, 4, 'a', 'a'); p.isValid()",
     "undefined", "js_renderer_NodeProxy_constructor\nthe slot is not in the node pool[^]*"
                  "js_renderer_NodeProxy_isValid : Invalid Native Object"},
    {"a unit the pool does not hold", "new renderer.NodeProxy(9, 0, 'a', 'a').isValid()", "undefined",
     "the slot is not in the node pool"},
    {"a unit id that is no number", "new renderer.NodeProxy('x', 0, 'a', 'a').isValid()", "undefined",
     "js_renderer_NodeProxy_constructor : Error processing arguments"},
    {"the constructor writes the slot's entries",
     "unit0.dirty[2] = 0x10000000 | 0x80; unit0.parent[4] = 5; var p = new renderer.NodeProxy(0, 2, 'c', 'c');"
     "[unit0.dirty[2].toString(16), unit0.parent[4] === 0xFFFFFFFF, unit0.parent[5] === 0xFFFFFFFF,"
     " unit0.node[2] !== 0].join()",
     "80,true,true,true", ""},
    {"local matrices are new arrays",
     "var p = new renderer.NodeProxy(0, 1, 'l', 'l'); unit0.local.set([2, 0, 0, 0, 0, 3], 16);"
     "var a = p.getLocalMatrix(), b = p.getLocalMatrix(); [a !== b, a.length, a[0], a[5]].join()",
     "true,16,2,3", ""},
    {"setAssembler with a number", "new renderer.NodeProxy(0, 3, 'd', 'd').setAssembler(3)", "undefined",
     "js_renderer_NodeProxy_setAssembler : Error processing arguments"},
    {"setAssembler(null) and clearAssembler clear the sprite bit",
     "var p = new renderer.NodeProxy(0, 3, 'e', 'e'); p.setAssembler(new renderer.SimpleSprite2D());"
     "var set = (unit0.dirty[3] & 0x10000000) !== 0; p.setAssembler(null); var cleared = unit0.dirty[3] & 0x10000000;"
     "p.clearAssembler(); [set, cleared].join()",
     "true,0", ""},
    {"methods after destroyImmediately", "var p = new renderer.NodeProxy(0, 3, 'f', 'f'); p.destroyImmediately();"
                                         "p.notifyUpdateParent(); p.setAssembler(null); p.getLocalMatrix()[0]",
     "1", ""},
};

// Indexes may skip ahead: mesh 5 is accepted on an empty list, while -1 and 1e9 are refused. Those
// two rows pass null for both arrays, which shows that the index is checked even when there is
// nothing to store.
const kite::testing::ScriptCase kRenderDataCases[] = {
    {"meshes of the expected element types", "var l = new renderer.RenderDataList();"
                                             "l.updateMesh(5, new Float32Array(4), new Uint16Array(6));"
                                             "l.updateMesh(0, undefined, new Uint16Array(3)); l.clear()",
     "undefined", ""},
    {"indices of another element type", "new renderer.RenderDataList().updateMesh(0, new Float32Array(4),"
                                        " new Uint32Array(6))",
     "undefined", "js_renderer_RenderDataList_updateMesh\nexpects a Uint16Array"},
    {"vertices that are a string", "new renderer.RenderDataList().updateMesh(0, 'abc', null)", "undefined",
     "expects a Float32Array"},
    {"a negative mesh index", "new renderer.RenderDataList().updateMesh(-1, null, null)", "undefined",
     "js_renderer_RenderDataList_updateMesh\nindex out of range"},
    {"a mesh index that would grow the list without bound",
     "new renderer.RenderDataList().updateMesh(1e9, null, null)", "undefined", "index out of range"},
};

// render takes two or three arguments, as the first row shows, yet its message for one or four
// names only 3. A null scene makes a valid flow, whereas a number fails the constructor; script
// still gets an object, so the render call that follows logs a second error, and the pattern asks
// for both in that order.
const kite::testing::ScriptCase kFlowCases[] = {
    {"a flow over nothing renders nothing", "var f = new renderer.RenderFlow(device, null, null);"
                                            "f.render(null, 0.016); f.render(undefined, 0.016, undefined)",
     "undefined", ""},
    {"render with four arguments", "new renderer.RenderFlow(device, null, null).render(null, 1, null, 1)",
     "undefined", "wrong number of arguments: 4, was expecting 3"},
    {"render with one argument", "new renderer.RenderFlow(device, null, null).render(null)", "undefined",
     "wrong number of arguments: 1, was expecting 3"},
    {"render with a string as dt", "new renderer.RenderFlow(device, null, null).render(null, 'x')", "undefined",
     "js_renderer_RenderFlow_render : Error processing arguments"},
    {"a flow over a number as scene", "new renderer.RenderFlow(device, 5, null).render(null, 0)", "undefined",
     "js_renderer_RenderFlow_constructor : Error processing arguments[^]*Invalid Native Object"},
};

// The second row traces the word shared with script: 6 has bits 2 and 4, so isDirty(2) is true and
// isDirty(1) false; disableDirty(2) leaves 4, updateIndicesRange leaves it at 4, and
// updateVerticesRange raises bit 1 to give 5. Script sees this in its own array, so the native
// side works on the array's memory and not on a copy. A refused setDirty leaves the earlier array
// in place, while null drops it. An index beyond the next free one is ignored without an error by
// updateEffect and updateIABuffer.
const kite::testing::ScriptCase kAssemblerCases[] = {
    {"no dirty array", "var a = new renderer.Assembler(); a.disableDirty(1); a.isDirty(0xFFFFFFFF)", "false", ""},
    {"the dirty word shared with script",
     "var a = new renderer.Assembler(), d = new Uint32Array([6]); a.setDirty(d);"
     "var r = [a.isDirty(2), a.isDirty(1)]; a.disableDirty(2); r.push(d[0]); a.updateIndicesRange(0, 0, 3);"
     "r.push(d[0]); a.updateVerticesRange(0, 0, 4); r.push(d[0]); r.join()",
     "true,false,4,4,5", ""},
    {"a dirty array of another element type", "var a = new renderer.Assembler(), d = new Uint32Array([2]);"
                                              "a.setDirty(d); a.setDirty(new Float32Array(1)); a.isDirty(2)",
     "true", "js_renderer_AssemblerBase_setDirty\nexpects a Uint32Array"},
    {"a dirty flag that is a number", "new renderer.AssemblerBase().setDirty(5)", "undefined",
     "expects a Uint32Array"},
    {"null drops the dirty array", "var a = new renderer.Assembler(); a.setDirty(new Uint32Array([2]));"
                                   "a.setDirty(null); a.isDirty(2)",
     "false", ""},
    {"local data that is a string", "new renderer.SimpleSprite2D().setLocalData('abc')", "undefined",
     "js_renderer_AssemblerSprite_setLocalData\nexpects a Float32Array"},
    {"local data kept when undefined", "var s = new renderer.SimpleSprite2D(); s.setLocalData(new Float32Array(4));"
                                       "s.setLocalData(undefined)",
     "undefined", ""},
    {"a record index past the limit", "new renderer.Assembler().updateMeshIndex(70000, 0)", "undefined",
     "js_renderer_Assembler_updateMeshIndex\nindex out of range"},
    {"flags that script can only raise", "var a = new renderer.Assembler(); var before = a.isIgnoreOpacityFlag();"
                                         "a.ignoreOpacityFlag(); a.ignoreWorldMatrix(); [before, a.isIgnoreOpacityFlag()].join()",
     "false,true", ""},
    {"a custom assembler's effect beyond the next", "new renderer.CustomAssembler().updateEffect(2,"
                                                    " new renderer.EffectNative())",
     "undefined", ""},
    {"a custom assembler's null effect", "new renderer.CustomAssembler().updateEffect(0, null)", "undefined",
     "js_renderer_CustomAssembler_updateEffect\nan effect is required"},
    {"an input assembler beyond the next", "new renderer.CustomAssembler().updateIABuffer(1, null, null)",
     "undefined", ""},
    {"mesh data with three arguments", "new renderer.MeshAssembler().updateIAData(0, null, null)", "undefined",
     "wrong number of arguments: 3, was expecting 4"},
    {"mesh data without a format for new vertices",
     "new renderer.MeshAssembler().updateIAData(0, null, new Float32Array(8), new Uint16Array(3))", "undefined",
     "js_renderer_MeshAssembler_updateIAData\na vertex format is required"},
    {"mesh data of a number", "new renderer.MeshAssembler().updateIAData(0, null, 5, new Uint16Array(3))",
     "undefined", "expects a Float32Array"},
    {"mask flags", "var m = new renderer.MaskAssembler(); m.setMaskInverted('yes'); m.setImageStencil(true);"
                   "m.setRenderSubHandle(new renderer.SimpleSprite2D()); m.setClearSubHandle(null); m.getMaskInverted()",
     "true", ""},
    {"tiled map names with a number among them", "new renderer.TiledMapAssembler().updateNodes(0, ['a', 1])",
     "undefined", "js_renderer_TiledMapAssembler_updateNodes : Error processing arguments"},
    {"particle spaces", "var p = new renderer.Particle3DAssembler(); p.setTrailSpace(257); p.setParticleSpace(2);"
                        "p.setTrailModuleEnable('x'); p.setTrailVertexFormat(null)",
     "undefined", ""},
    {"an assembler method on a node proxy", "renderer.Assembler.prototype.updateMeshIndex.call("
                                            "new renderer.NodeProxy(0, 0, 'g', 'g'), 0, 0)",
     "undefined", "js_renderer_Assembler_updateMeshIndex : Invalid Native Object"},
    {"a script subclass made with ctor", "var Sub = function () { this.ctor(); };"
                                         "Sub.prototype = Object.create(renderer.SimpleSprite2D.prototype);"
                                         "var s = new Sub(); s.setDirty(new Uint32Array(1)); s.isDirty(1)",
     "false", ""},
};

TEST_F(SceneGraphBindingsTest, ScriptArgumentsAreCheckedBeforeTheNativeSideReadsThem) {
    ASSERT_EQ(evalQuiet(kPrelude), "true");
    kite::testing::expectCases(kPoolCases, "scene.js");
    kite::testing::expectCases(kNodeCases, "scene.js");
    kite::testing::expectCases(kRenderDataCases, "scene.js");
    kite::testing::expectCases(kFlowCases, "scene.js");
    kite::testing::expectCases(kAssemblerCases, "scene.js");
}

// A pool and a render flow made by script, a root and a child holding a one-quad sprite
// in one colour, drawn by render(root, dt, camera). Positions are clip coordinates: the
// program draws them as they come.
const char* const kFrameScript = R"(
var fr = new renderer.ForwardRenderer();
fr.init(device, [{ name: 'flat',
    vert: 'attribute vec2 a_position; attribute vec4 a_color; varying vec4 v_color;' +
          ' void main() { v_color = a_color; gl_Position = vec4(a_position, 0.0, 1.0); }',
    frag: 'precision mediump float; varying vec4 v_color; void main() { gl_FragColor = v_color; }' }], null, 8, 8);
var frameScene = new renderer.Scene();
var camera = new renderer.Camera();
camera.setStages(['opaque']);
camera.setColor(0, 0, 0, 1);
camera.setClearFlags(7);
frameScene.addCamera(camera);
var framePool = new renderer.NodeMemPool();
var frameUnit = unitArrays(4);
bindUnit(framePool, 0, frameUnit);
var flow = new renderer.RenderFlow(device, frameScene, fr);
function makeNode(slot) {
    frameUnit.trs.set([0, 0, 0, 0, 0, 0, 1, 1, 1, 1], slot * 10);
    frameUnit.dirty[slot] = 0x4 | 0x8 | 0x20;
    var made = new renderer.NodeProxy(0, slot, 'n' + slot, 'n' + slot);
    made.notifyUpdateParent();   // a root of its own until linked: the flow computes its matrices
    return made;
}
function setParent(slot, parentSlot) {
    frameUnit.parent[slot * 2] = 0;
    frameUnit.parent[slot * 2 + 1] = parentSlot;
    frameUnit.dirty[slot] |= 0x8;
}
var root = makeNode(0), other = makeNode(1), child = makeNode(2);
setParent(1, 0); other.notifyUpdateParent();
setParent(2, 0); child.notifyUpdateParent();
frameUnit.trs[10] = 0.5; frameUnit.trs[11] = 0.5; frameUnit.dirty[1] |= 0x4;

var format = new gfx.VertexFormatNative([{ name: 'a_position', type: 5126, num: 2 },
    { name: 'a_uv0', type: 5126, num: 2 }, { name: 'a_color', type: 5121, num: 4, normalize: true }]);
var buffer = new ArrayBuffer(80), vertices = new Float32Array(buffer), words = new Uint32Array(buffer);
for (var i = 0; i < 4; ++i) words[i * 5 + 4] = 0xFF00FF00;   // green, opaque
var list = new renderer.RenderDataList();
list.updateMesh(0, vertices, new Uint16Array([0, 1, 2, 1, 3, 2]));
var effect = new renderer.EffectNative();
effect.init([{ _passes: [{ _programName: 'flat', _stage: 'opaque' }] }]);
var sprite = new renderer.SimpleSprite2D();
sprite.setVertexFormat(format);
sprite.setRenderDataList(list);
sprite.setLocalData(new Float32Array([-0.5, -0.5, 0.5, 0.5]));
sprite.setDirty(new Uint32Array([2]));
sprite.updateEffect(0, effect);
child.setAssembler(sprite);
frameUnit.dirty[2] |= 0x80;
flow.render(root, 0.016, camera);
true
)";


TEST_F(SceneGraphBindingsTest, ScriptBuiltFrameDrawsAndFollowsReparenting) {
    // kFrameScript uses device, unitArrays and bindUnit from the prelude, so the prelude must run
    // first. The frame script then ends by drawing the first frame itself.
    ASSERT_EQ(evalQuiet(kPrelude), "true");
    ASSERT_EQ(evalQuiet(kFrameScript), "true");
    // The script writes the colour as the word 0xFF00FF00, which lies in memory as the bytes 00 FF
    // 00 FF on a little-endian machine, read as red, green, blue, alpha. A vertex is 20 bytes: two
    // floats of position, two of texture coordinates and the colour, which is therefore word 4 of
    // each five.
    const std::array<int, 4> green = {0, 255, 0, 255};
    const std::array<int, 4> black = {0, 0, 0, 255};
    // Root and child have no translation, so the quad from -0.5 to 0.5 covers pixels 2 to 5 on
    // both axes: (4, 4) is inside it, and (0, 0) outside shows the camera's clear colour.
    EXPECT_EQ(pixelAt(kViewSize / 2, kViewSize / 2), green);
    EXPECT_EQ(pixelAt(0, 0), black);

    // Under the node translated by (0.5, 0.5) the quad covers the upper right quarter.
    evalQuiet("setParent(2, 1); child.notifyUpdateParent(); flow.render(root, 0.016, camera); true");
    // Shifted by 0.5 the quad spans 0 to 1 in clip space, pixels 4 to 7. Pixel (7, 7) was outside
    // the first frame's quad, so green there comes from the new parent's translation.
    EXPECT_EQ(pixelAt(kViewSize - 1, kViewSize - 1), green);
    EXPECT_EQ(pixelAt(1, 1), black);

    evalQuiet("child.destroyImmediately(); flow.render(root, 0.016, camera); true");
    EXPECT_EQ(evalQuiet("child.isValid()"), "false");
    // This pixel was green in the frame before, so black proves both that the sprite is no longer
    // drawn and that the view was cleared.
    EXPECT_EQ(pixelAt(kViewSize - 1, kViewSize - 1), black);
}

// A driver with a thread of its own would otherwise run the frame on the game's thread
// when the view swaps or reads GL state back.
TEST_F(SceneGraphBindingsTest, RenderHandsTheFrameToTheDriverAfterItsDraws) {
    ASSERT_EQ(evalQuiet(kPrelude), "true");
    ASSERT_EQ(evalQuiet(kFrameScript), "true");
    // Made after the script has drawn its own first frame, so that the counts below cover just the
    // one render call that follows.
    kite::renderer::GLCallRecorder recorder;
    evalQuiet("frameUnit.dirty[2] |= 0x4; flow.render(root, 0.016, camera); true");
    const std::vector<std::string>& calls = recorder.calls();
    // back() on an empty vector is undefined, so the test stops here if nothing was recorded.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "Flush()");
    // One Flush in all, and it is the last call, so none was issued between the draws.
    EXPECT_EQ(recorder.countNamed("Flush"), 1u);
    // One node with a one-quad sprite makes one draw; without this check a frame that drew nothing
    // could pass.
    EXPECT_EQ(recorder.countNamed("DrawElements"), 1u);
    EXPECT_EQ(pixelAt(kViewSize / 2, kViewSize / 2), (std::array<int, 4>{0, 255, 0, 255}));
}

}  // namespace
