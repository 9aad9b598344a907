// The `gfx` namespace seen from script, over a headless GL context: the edges of its
// conversions, the device's script object, and one textured quad drawn from script and
// read back.
#include <GLES3/gl3.h>

#include <array>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/core/ClassBinding.h"
#include "bindings/gfx/auto/jsb_gfx_auto.h"
#include "bindings/gfx/manual/jsb_gfx_manual.h"
#include "bindings/gfx/manual/GfxModule.h"
#include "host/gl/GLSurface.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/Texture2D.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"
#include "scripting/jswrapper/SeApi.h"

namespace {

namespace kb = kite::bindings;
using namespace kite::renderer;

// Textures reach the device's units through the renderer's own bindings; the quads
// here bind theirs through this one.
struct Helpers {};

void useTexture(DeviceGraphics* device, const std::string& name, Texture2D* texture, int32_t unit) {
    device->setTexture(hashName(name), texture, unit);
}

struct HelperModule {
    static constexpr const char* name = "helpers";
    static constexpr const char* prefix = "js_helpers_";
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};

}  // namespace

namespace {

constexpr auto kHelpers = kb::bindClass<HelperModule, Helpers>("gfx", kb::noConstructor, kb::noFinalizer)
    .rows(kb::staticFunction("useTexture", &useTexture));

// Never destroyed: tearing the context down at exit would unload the GL driver before
// the leak checker of sanitizer builds could tell its memory apart from ours.
kite::GLSurface& surface() {
    static kite::GLSurface* made = [] {
        kite::GLSurface::Options options;
        options.width = 8;
        options.height = 8;
        return kite::GLSurface::create(options).release();
    }();
    return *made;
}

class GfxBindingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(surface().makeCurrent());
        se::ScriptEngine* engine = se::ScriptEngine::getInstance();
        engine->addBeforeInitHook([] { se::ClassRegistry::createClassRegistry(); });
        engine->addAfterCleanupHook([] { se::ClassRegistry::destroyClassRegistry(); });
        engine->addRegisterCallback(registerGfxModule);
        engine->addRegisterCallback(registerGfxManualBindings);
        engine->addRegisterCallback(kb::registerModule<HelperModule, kHelpers>);
        ASSERT_TRUE(engine->start());
    }
    static void TearDownTestSuite() {
        se::ScriptEngine::getInstance()->cleanup();
        DeviceGraphics::destroy();
    }

    static std::string eval(const std::string& code, std::string* errors) {
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();  // the device's start-up line and renderer warnings
        se::Value out;
        const bool ran = se::ScriptEngine::getInstance()->evalString(code.c_str(), -1, &out, "gfx.js");
        ::testing::internal::GetCapturedStdout();
        *errors = ::testing::internal::GetCapturedStderr();
        return ran ? out.toStringForce() : "<exception>";
    }
};

struct GfxCase {
    const char* name;
    const char* script;
    const char* result;
    const char* stderrPattern;  // "" when nothing may be written
};

const GfxCase kCases[] = {
    {"namespace holds the ten classes",
     "['GraphicsHandle','RenderTarget','RenderBuffer','VertexBuffer','Device','Texture','Program','Texture2D',"
     "'IndexBuffer','FrameBuffer'].filter(function (n) { return typeof gfx[n] === 'function'; }).length",
     "10", ""},
    {"prototype chain", "var t = new gfx.Texture2D(); [t instanceof gfx.Texture, t instanceof gfx.RenderTarget,"
                        " t instanceof gfx.GraphicsHandle].join()",
     "true,true,true", ""},
    {"new handle has no GL object", "new gfx.GraphicsHandle().getHandle()", "0", ""},
    {"index buffer keeps low 16 bits",
     "var ib = new gfx.IndexBuffer(); ib.setUsage(65536 + 35048); var a = ib.getUsage(); ib.setUsage(-1); "
     "[a, ib.getUsage()].join()",
     "35048,65535", ""},
    {"index buffer format", "var ib = new gfx.IndexBuffer(); ib.setFormat(65536 + 5125); ib.getUsage()", "35044", ""},
    {"vertex buffer count clamps and truncates",
     "var vb = new gfx.VertexBuffer(); vb.setCount(-5); var a = vb.getCount(); vb.setCount(1.9); [a, vb.getCount()].join()",
     "0,1", ""},
    {"device is one object", "gfx.Device.getInstance() === gfx.Device.getInstance()", "true", ""},
    {"default argument", "gfx.Device.getInstance().setVertexBuffer(0, null)", "undefined", ""},
    {"default argument, too many", "gfx.Device.getInstance().setVertexBuffer(0, null, 0, 1)", "undefined",
     "wrong number of arguments: 4, was expecting 3\n\\[ERROR\\] Failed to invoke js_gfx_DeviceGraphics_setVertexBuffer"},
    {"stream past the device's streams", "var d = gfx.Device.getInstance(); d.setVertexBuffer(33, null);"
                                         " d.setVertexBuffer(-1, null)",
     "undefined", ""},
    {"draw refuses a boolean base", "gfx.Device.getInstance().draw(true, 6)", "undefined",
     "js_gfx_DeviceGraphics_draw : Error processing arguments"},
    {"draw refuses a negative count", "gfx.Device.getInstance().draw(0, -6)", "undefined",
     "js_gfx_DeviceGraphics_draw : Error processing arguments"},
    {"draw refuses a negative base", "gfx.Device.getInstance().draw(-1, 6)", "undefined", "Error processing arguments"},
    {"blend colour overloads", "var d = gfx.Device.getInstance(); d.setBlendColor(4278190335); d.setBlendColor(255, 0, 0, 255)",
     "undefined", ""},
    {"blend colour, no form", "gfx.Device.getInstance().setBlendColor(1, 2)", "undefined",
     "\\): wrong number of arguments: 2\n"},
    {"frame buffer null is the default", "gfx.Device.getInstance().setFrameBuffer(null)", "undefined", ""},
    {"program where a buffer belongs", "gfx.Device.getInstance().setIndexBuffer(new gfx.Program())", "undefined",
     "js_gfx_DeviceGraphics_setIndexBuffer : Error processing arguments"},
    {"number where a program belongs", "gfx.Device.getInstance().setProgram(3)", "undefined", "Error processing arguments"},
    {"device of another class's this", "gfx.Device.prototype.enableBlend.call(new gfx.Texture2D())", "undefined",
     "js_gfx_DeviceGraphics_enableBlend : Invalid Native Object"},
    {"new Device has no device", "new gfx.Device().enableBlend()", "undefined",
     "js_gfx_DeviceGraphics_enableBlend : Invalid Native Object"},
    {"new Texture has no texture", "new gfx.Texture().getWidth()", "undefined", "js_gfx_Texture_getWidth : Invalid Native"},
    {"capacity answers nothing", "gfx.Device.getInstance().getCapacity()", "undefined", ""},
    {"draw calls", "var d = gfx.Device.getInstance(); d.resetDrawCalls(); d.getDrawCalls()", "0", ""},
    {"texture width past 32767 reads negative",
     "var t = new gfx.Texture2D(); t.init(gfx.Device.getInstance(), {width: 40000, height: 1, images: []}); t.getWidth()",
     "-25536", ""},
    {"texture options from a number", "new gfx.Texture2D().updateNative(5)", "undefined",
     "Convert parameter to TextureOption failed!jsb: ERROR: .*\njs_gfx_Texture2D_update : Error processing arguments"},
    {"alpha atlas", "var t = new gfx.Texture2D(); t.setAlphaAtlas(1); [t.isAlphaAtlas(), t.getTarget()].join()",
     "true,0", ""},
    {"sub-image header past the array",
     "var t = new gfx.Texture2D(); t.init(gfx.Device.getInstance(), {width: 2, height: 2, glFormat: 6408, images: [null]});"
     "t.updateSubImageNative(new Uint32Array([0, 0, 2, 2, 0, 0, 0, 16]))",
     "undefined", "Convert parameter to TextureSubImageOption failed!jsb: ERROR.*\n.*updateSubImage : Error processing"},
    {"sub-image shorter than its header", "new gfx.Texture2D().updateSubImageNative(new Uint8Array(8))", "undefined",
     "Convert parameter to TextureSubImageOption failed!"},
    {"render buffer from create",
     "var rb = gfx.RenderBuffer.create(gfx.Device.getInstance(), 32854, 4, 4); [rb instanceof gfx.RenderBuffer,"
     " rb.getHandle() > 0, rb.update(65536, 4)].join()",
     "true,true,true", ""},
    {"program init and link",
     "var p = new gfx.Program(); p.init(gfx.Device.getInstance(), 'attribute vec2 a_position; void main() {"
     " gl_Position = vec4(a_position, 0.0, 1.0); }', 'void main() { gl_FragColor = vec4(1.0); }'); p.link();"
     " [typeof p.getID(), p.getHandle() > 0].join()",
     "number,true", ""},
};

TEST_F(GfxBindingsTest, ScriptCallsReachTheDeviceLayer) {
    for (const GfxCase& c : kCases) {
        std::string errors;
        EXPECT_EQ(eval(c.script, &errors), c.result) << c.name;
        if (c.stderrPattern[0] == '\0') {
            EXPECT_EQ(errors, "") << c.name;
        } else {
            EXPECT_TRUE(std::regex_search(errors, std::regex(c.stderrPattern))) << c.name << "\nstderr: " << errors;
        }
    }
}

TEST_F(GfxBindingsTest, DeviceObjectIsRootedOnce) {
    std::string errors;
    eval("gfx.Device.getInstance(); gfx.Device.getInstance(); gfx.Device.getInstance()", &errors);
    se::ScriptEngine::getInstance()->garbageCollect();
    se::Object* device = se::Object::getObjectWithPtr(DeviceGraphics::getInstance());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getRootCount(), 1u);
    device->decRef();
}

// Four texels of a 2 x 2 texture stretched over a 4 x 4 frame: each fills one quarter.
const char* const kQuadScript = R"(
var device = gfx.Device.getInstance();
var texture = new gfx.Texture2D();
texture.init(device, { width: 2, height: 2, glInternalFormat: 6408, glFormat: 6408, glType: 5121,
                       minFilter: 0, magFilter: 0, mipFilter: -1,
                       images: [new Uint8Array([255,0,0,255, 0,255,0,255, 0,0,255,255, 255,255,255,255])] });
var target = new gfx.Texture2D();
target.init(device, { width: 4, height: 4, glInternalFormat: 6408, glFormat: 6408, images: [null] });
var frame = new gfx.FrameBuffer();
frame.init(device, 4, 4, { colors: [target] });

var vertices = new ArrayBuffer(4 * 20);
var floats = new Float32Array(vertices), bytes = new Uint8Array(vertices);
[[-1, -1, 0, 0], [1, -1, 1, 0], [1, 1, 1, 1], [-1, 1, 0, 1]].forEach(function (v, i) {
    floats.set(v, i * 5);
    bytes.set([255, 255, 255, 255], i * 20 + 16);
});
var format = new gfx.VertexFormatNative([{ name: 'a_position', type: 5126, num: 2 }, { name: 'a_uv0', type: 5126, num: 2 },
                                          { name: 'a_color', type: 5121, num: 4, normalize: true }]);
var vb = new gfx.VertexBuffer();
vb.init(device, format, 35044, bytes, 4);
var ib = new gfx.IndexBuffer();
ib.init(device, 5123, 35044, new Uint16Array([0, 1, 2, 0, 2, 3]), 6);

var program = new gfx.Program();
program.init(device,
    'attribute vec2 a_position; attribute vec2 a_uv0; attribute vec4 a_color; varying vec2 v_uv;' +
    'void main() { v_uv = a_uv0; gl_Position = vec4(a_position, 0.0, 1.0); }',
    'precision mediump float; uniform sampler2D u_texture; varying vec2 v_uv;' +
    'void main() { gl_FragColor = texture2D(u_texture, v_uv); }');
program.link();

device.setFrameBuffer(frame);
device.setViewport(0, 0, 4, 4);
device.clear({ color: [0, 0, 0, 1] });
device.setVertexBuffer(0, vb);
device.setIndexBuffer(ib);
device.setProgram(program);
helpers.gfx.useTexture(device, 'u_texture', texture, 0);
device.resetDrawCalls();
device.draw(0, 6);
[device.getDrawCalls(), frame.getWidth(), frame.getHandle()].join()
)";

TEST_F(GfxBindingsTest, ScriptDrawsATexturedQuad) {
    std::string errors;
    const std::string result = eval(kQuadScript, &errors);
    EXPECT_EQ(errors, "");
    const size_t comma = result.rfind(',');
    ASSERT_NE(comma, std::string::npos) << result;
    EXPECT_EQ(result.substr(0, comma), "1,4");
    const GLuint frameHandle = static_cast<GLuint>(std::stoul(result.substr(comma + 1)));
    glBindFramebuffer(GL_FRAMEBUFFER, frameHandle);
    std::array<uint8_t, 4 * 4 * 4> pixels{};
    glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    auto at = [&](int x, int y) {
        const uint8_t* p = &pixels[static_cast<size_t>((y * 4 + x) * 4)];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const std::array<int, 4> red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
        white{255, 255, 255, 255};
    EXPECT_EQ(at(0, 0), red);
    EXPECT_EQ(at(1, 1), red);
    EXPECT_EQ(at(3, 0), green);
    EXPECT_EQ(at(0, 3), blue);
    EXPECT_EQ(at(3, 3), white);
    eval("device.setFrameBuffer(null)", &errors);
}

// Runs last: later calls on the old device object must not reach the destroyed device.
TEST_F(GfxBindingsTest, DestroyedDeviceLeavesNoScriptObjectOnIt) {
    std::string errors;
    EXPECT_EQ(eval("var old = gfx.Device.getInstance(); gfx.Device.destroy(); old.enableBlend(); "
                   "old === gfx.Device.getInstance()",
                   &errors),
              "false");
    EXPECT_TRUE(std::regex_search(errors, std::regex("js_gfx_DeviceGraphics_enableBlend : Invalid Native Object")))
        << errors;
}

}  // namespace
