// A label made from script, laid out and drawn through the render flow, next to the
// native label path for the same text and settings: the same quads and the same pixels.
#include <GLES3/gl3.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/core/ModuleCallbacks.h"
#include "bindings/core/ScriptTypedArrays.h"
#include "foundation/math/Vec2.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/core/ForwardRenderer.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/scene/CustomAssembler.h"
#include "scripting/jswrapper/SeApi.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "tests/support/ColorTarget.h"
#include "text-and-canvas/label/LabelLayout.h"
#include "text-and-canvas/label/LabelRenderer.h"

namespace {

// The scene script repeats this size as plain numbers: 96 and 32 in `fr.init`, and an ortho height
// of 16, half of `kHeight`. A change here has to be made there too.
constexpr int kWidth = 96;
constexpr int kHeight = 32;

// The application's view: headless surfaces have no framebuffer 0, so the view is a
// framebuffer of our own, bound when the device is made (which takes it as its default).
// Never destroyed, as the surface is not.
GLuint viewFramebuffer() {
    // Made on the first call, which needs a current GL context; SetUpTestSuite therefore makes the
    // surface current before it asks for the framebuffer.
    static auto* view = new kite::testing::ColorTarget(kWidth, kHeight, true);
    return view->framebuffer;
}

// Returns the view as RGBA bytes, rows from the bottom up: 96 * 32 * 4 = 12288 bytes. A row takes
// 384 bytes, a multiple of four, so GL's default pack alignment adds no padding and the buffer
// size is exact.
std::vector<uint8_t> viewPixels() {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    // Drawing may have left another framebuffer bound, and glReadPixels reads from the bound one.
    // The view stays bound afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer());
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Every quad of a layout, in order, as text.
std::string quadsOf(const kite::LabelLayout& layout) {
    // Written as text so that a failed comparison shows which quad differs. The stream prints
    // floats with its default six significant digits, so two layouts count as equal when they
    // agree to that precision.
    std::ostringstream out;
    for (const kite::TextLine& line : layout.getLines()) {
        out << "line " << line.offset.x << "," << line.offset.y << ":";
        for (const kite::LetterQuad& q : line.letters) {
            // The texture index and the hidden mark are included, so letters that share a
            // rectangle but differ in page or visibility do not compare as equal.
            out << " [" << q.rect.x << "," << q.rect.y << "," << q.rect.width << "," << q.rect.height << " uv "
                << q.uv.x << "," << q.uv.y << " t" << q.textureIndex << (q.hidden ? " hidden" : "") << "]";
        }
        out << "\n";
    }
    return out.str();
}

// The frame: an orthographic camera over the view, a root and a label node holding a
// custom assembler, and a label renderer whose records script writes through the
// published field descriptions.
const char* const kLabelScene = R"(
var device = gfx.Device.getInstance();
var fr = new renderer.ForwardRenderer();
fr.init(device, [{ name: 'label',
    vert: 'uniform mat4 kt_matViewProj; uniform mat4 kt_matWorld; attribute vec2 a_position;' +
          ' attribute vec2 a_uv0; attribute vec4 a_color; varying vec2 v_uv; varying vec4 v_color;' +
          ' void main() { v_uv = a_uv0; v_color = a_color; gl_Position = kt_matViewProj * kt_matWorld *' +
          ' vec4(a_position, 0.0, 1.0); }',
    frag: 'precision mediump float; uniform sampler2D texture; varying vec2 v_uv; varying vec4 v_color;' +
          ' void main() { gl_FragColor = vec4(v_color.rgb, v_color.a * texture2D(texture, v_uv).a); }' }],
    null, 96, 32);
var camera = new renderer.Camera();
camera.setType(1); camera.setOrthoHeight(16); camera.setNear(1); camera.setFar(100);
camera.setStages(['transparent']); camera.setColor(0, 0, 0, 1); camera.setClearFlags(7);
camera.setWorldMatrix({ m00: 1, m01: 0, m02: 0, m03: 0, m04: 0, m05: 1, m06: 0, m07: 0, m08: 0, m09: 0, m10: 1,
                        m11: 0, m12: 0, m13: 0, m14: 10, m15: 1 });
var scene = new renderer.Scene(); scene.addCamera(camera);
var pool = new renderer.NodeMemPool();
var n = 2, arrays = [new Uint32Array(n), new Float32Array(10 * n), new Float32Array(16 * n), new Float32Array(16 * n),
    new Uint32Array(2 * n), new Int32Array(n), new Int32Array(n).fill(1), new Uint8Array(n).fill(255), new Uint8Array(n),
    new Float64Array(n), new Float32Array(2 * n)];
pool.updateCommonData(0, new Uint16Array([0, 1]), new Uint16Array(2 * n).fill(1));
pool.updateNodeData.apply(pool, [0].concat(arrays));
var flow = new renderer.RenderFlow(device, scene, fr);
function node(slot) {
    arrays[1].set([0, 0, 0, 0, 0, 0, 1, 1, 1, 1], slot * 10);
    arrays[0][slot] = 0x4 | 0x8 | 0x20;
    var p = new renderer.NodeProxy(0, slot, 'n' + slot, 'n' + slot); p.notifyUpdateParent(); return p;
}
var root = node(0), labelNode = node(1);
arrays[4][2] = 0; arrays[4][3] = 0; labelNode.notifyUpdateParent();
var assembler = new renderer.CustomAssembler();
labelNode.setAssembler(assembler); arrays[0][1] |= 0x80;
var effect = new renderer.EffectNative();
effect.init([{ _passes: [{ _programName: 'label', _stage: 'transparent', _cullMode: 0, _blend: true, _blendEq: 32774,
    _blendSrc: 770, _blendDst: 771, _blendAlphaEq: 32774, _blendSrcAlpha: 1, _blendDstAlpha: 771,
    _properties: { texture: { type: 29, value: null }, outlineColor: { type: 100, value: new Float32Array(4) },
                   outlineSize: { type: 13, value: 0 } } }] }]);
var variant = new renderer.EffectVariant(effect);
var label = new jsb.LabelRenderer();
label.init({});
var f = jsb.LabelRenderer._layoutFields, c = jsb.LabelRenderer._cfgFields;
new DataView(label._cfg).setFloat32(c.fontSize.offset, 18, true);
new DataView(label._layout).setFloat32(f.lineHeight.offset, 22, true);
new Uint8Array(label._layout).set([255, 200, 40, 255], f.color.offset);
label.string = 'Kite 42';
label.fontPath = KITE_FONT;
label.setEffect(variant);
label.bindNodeProxy(labelNode);
label.render();
flow.render(root, 0.016, camera);
true
)";

// Keeps one GL surface, one device and one script engine for the suite. The scene lives in script
// globals, and `nativeOf` reaches the native objects behind them.
class LabelFrameTest : public ::testing::Test {
protected:
    // The order is fixed: the context must be current before any GL call, and the view's
    // framebuffer must be bound before script makes the device, since the device takes the bound
    // one as its default.
    static void SetUpTestSuite() {
        ASSERT_TRUE(kite::testing::headlessSurface().makeCurrent());
        glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer());
        installScriptTypedArrayHooks();
        // Gives the renderer the size of the view, matching the framebuffer, before a script can
        // create a renderer.
        kite::renderer::ForwardRenderer::setViewSizeSource([] { return kite::Vec2(kWidth, kHeight); });
        ASSERT_TRUE(kite::testing::startEngineWith(registerGfxModule, registerGfxManualBindings,
                                                   registerRendererModule, registerRendererManualBindings,
                                                   registerEngineModule, registerEngineManualBindings));
    }
    // The engine goes first, so that script objects which hold graphics resources are finalized
    // while the device still exists. The view size source is static and is reset, so it does not
    // reach beyond this suite.
    static void TearDownTestSuite() {
        se::ScriptEngine::getInstance()->cleanup();
        kite::renderer::ForwardRenderer::setViewSizeSource(nullptr);
        kite::renderer::DeviceGraphics::destroy();
    }

    // Returns the native object behind a global script variable, or null when the variable holds
    // no object. The cast is unchecked, so `T` must be the type that the binding stored. The
    // pointer is borrowed: it is valid as long as script keeps the object.
    template <typename T>
    static T* nativeOf(const char* variable) {
        se::Value value;
        se::ScriptEngine::getInstance()->getGlobalObject()->getProperty(variable, &value);
        return value.isObject() ? static_cast<T*>(value.toObject()->getPrivateData()) : nullptr;
    }
};

// Draws the same label twice through the same node, flow and camera, first filled by the script's
// renderer and then by a layout made here, and compares the quads and then the pixels.
TEST_F(LabelFrameTest, ScriptLabelMatchesTheNativeLabelPath) {
    std::string errors;
    // The font path is put in front as a script variable, because the scene text is a fixed
    // literal. It is not escaped, so the path must not contain a single quote or a backslash.
    const std::string scene = std::string("var KITE_FONT = '") + KITE_LABEL_FONT + "';" + kLabelScene;
    // The scene ends with the expression `true`, so this result means that the script ran through
    // to its last line, the drawing included.
    ASSERT_EQ(kite::testing::evalCapturing(scene, "label.js", &errors), "true") << errors;
    // Read now, because the second drawing further down goes to the same framebuffer.
    const std::vector<uint8_t> scripted = viewPixels();
    auto* label = nativeOf<kite::LabelRenderer>("label");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->getLayout(), nullptr);
    const std::string scriptedQuads = quadsOf(*label->getLayout());
    // A layout without lines gives an empty text, and two empty texts would compare as equal
    // below; this rules that out.
    EXPECT_NE(scriptedQuads.find("line"), std::string::npos);
    size_t inked = 0;
    // Steps through the pixels four bytes at a time and looks at red. The camera's colour is black
    // and the label's red is 255, so a value above 128 means a pixel at least about half covered
    // by a letter.
    for (size_t i = 0; i < scripted.size(); i += 4) inked += scripted[i] > 128 ? 1 : 0;
    EXPECT_GT(inked, 20u) << "the label drew nothing";

    // The native path: a layout of its own over a copy of the same records, filled into
    // the same node's assembler and drawn by the same flow.
    kite::LabelLayoutInfo info{};
    se::Value layoutBuffer;
    ASSERT_TRUE(se::ScriptEngine::getInstance()->evalString("label._layout", -1, &layoutBuffer));
    uint8_t* bytes = nullptr;
    size_t length = 0;
    ASSERT_TRUE(layoutBuffer.toObject()->getArrayBufferData(&bytes, &length));
    // The record is copied as raw bytes, so the script's buffer must have exactly the size of the
    // native structure before the copy is made.
    ASSERT_EQ(length, sizeof(info));
    // Copying keeps the two paths apart: what the native layout does with `info` cannot change the
    // record that the script's label reads.
    std::memcpy(&info, bytes, sizeof(info));
    kite::LabelLayout native;
    // The text and the size 18 repeat what the scene sets on the script label. The size belongs to
    // the configuration record, not to the layout record copied above, so it has to be passed
    // separately.
    ASSERT_TRUE(native.init(KITE_LABEL_FONT, "Kite 42", &info, 18, 0));
    // Compared before drawing, so that a failure tells a difference in layout apart from one in
    // filling or drawing.
    EXPECT_EQ(quadsOf(native), scriptedQuads);
    // The script's label is not rendered again after this, so the next frame draws the quads that
    // the native layout put into the assembler.
    native.fillAssembler(nativeOf<kite::renderer::CustomAssembler>("assembler"),
                         nativeOf<kite::renderer::EffectVariant>("variant"));
    ASSERT_EQ(kite::testing::evalCapturing("flow.render(root, 0.016, camera); true", "label.js", &errors), "true");
    // Compared as a plain condition, since EXPECT_EQ would print the contents of both pixel
    // vectors on failure.
    EXPECT_TRUE(viewPixels() == scripted) << "the native path drew other pixels";
}

}  // namespace
