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
#include "bindings/gfx/manual/DeviceArguments.h"
#include "bindings/gfx/manual/jsb_gfx_manual.h"
#include "bindings/gfx/manual/GfxModule.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/RenderBuffer.h"
#include "renderer/gfx/RenderTarget.h"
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

// The texture is found by the hash of its uniform's name, so script passes the plain name and
// `hashName` turns it into the key that `setTexture` takes. It is a free function with the device
// as its first argument, which is why script calls it as `helpers.gfx.useTexture(device,
// 'u_texture', texture, 0)` and not as a method of the device.
void useTexture(DeviceGraphics* device, const std::string& name, Texture2D* texture, int32_t unit) {
    device->setTexture(hashName(name), texture, unit);
}

// Kept at namespace scope because `HelperModule::source` stores its address in a constant
// expression, which needs an object of static storage.
constexpr kb::SourceFile kTestSource = kb::sourceFile("tests/GfxBindingsTest.cpp");

// The compile-time description of the helper module, passed as a template argument and never
// instantiated. `name` together with the "gfx" given to `bindClass` makes the path that the quad
// script uses, `helpers.gfx.useTexture`; changing either one breaks that script.
struct HelperModule {
    static constexpr const char* name = "helpers";
    static constexpr const char* prefix = "js_helpers_";
    static constexpr const kb::SourceFile* source = &kTestSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};

}  // namespace

namespace {

// `Helpers` is an empty tag that holds one static function, hence neither a constructor nor a
// finalizer. The table must stay a constant with static storage, since `registerModule` takes it
// as a template argument.
constexpr auto kHelpers = kb::bindClass<HelperModule, Helpers>("gfx", kb::noConstructor, kb::noFinalizer)
    .rows(kb::staticFunction("useTexture", &useTexture));

// One engine and one device serve the whole suite, so global script variables and device state
// outlast the test that set them. A script should assign the variables it reads, or rely on a
// prelude run earlier in the same test, and a test that binds its own frame buffer should unbind
// it at the end.
class GfxBindingsTest : public ::testing::Test {
protected:
    // Runs once, before the first test. The assertion covers the start of the engine with the
    // three registrations, without which no script below could find `gfx` or `helpers`.
    static void SetUpTestSuite() {
        ASSERT_TRUE(kite::testing::startEngineWith(registerGfxModule, registerGfxManualBindings,
                                                   kb::registerModule<HelperModule, kHelpers>));
    }
    static void TearDownTestSuite() {
        // The engine is shut down while the device still exists, because script objects made by
        // the tests wrap native objects that were initialised on that device. Keep this order.
        se::ScriptEngine::getInstance()->cleanup();
        DeviceGraphics::destroy();
    }

    // Runs the code under the file name "gfx.js" and returns the value of its last expression as
    // text, which is why the tests compare numbers and booleans with strings. What the run reports
    // as errors goes to `errors`.
    static std::string eval(const std::string& code, std::string* errors) {
        return kite::testing::evalCapturing(code, "gfx.js", errors);
    }
};

// Each row has a name, a script, the expected result as text and a regular expression for the
// error output, hence the escaped brackets. A refused call reports an error and yields undefined
// instead of throwing. Narrowing explains several numbers: 65536 + 35048 keeps its low 16 bits,
// 35048, and -1 becomes 65535; a width of 40000 read as a signed 16-bit number is 40000 - 65536 =
// -25536; counts of -5 and 1.9 become 0 and 1. Streams 33 and -1 are ignored without a message.
const kite::testing::ScriptCase kCases[] = {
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
    // After a real receiver's call, an object of the same layout made with `new`.
    {"new Device after the device's own call", "var d = gfx.Device.getInstance(); d.getDrawCalls(); new gfx.Device().getDrawCalls()",
     "undefined", "js_gfx_DeviceGraphics_getDrawCalls : Invalid Native Object"},
    {"new Device resets nothing", "var d = gfx.Device.getInstance(); d.resetDrawCalls(); new gfx.Device().resetDrawCalls()",
     "undefined", "js_gfx_DeviceGraphics_resetDrawCalls : Invalid Native Object"},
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

// The rows run in one engine, so a `var` from one row is still set in the next; each row therefore
// creates or fetches the objects it uses.
TEST_F(GfxBindingsTest, ScriptCallsReachTheDeviceLayer) { kite::testing::expectCases(kCases, "gfx.js"); }

// Asking for the device repeatedly must hand back the same script object without adding a root
// each time. A root count that grew with each call would keep the object alive after a single
// unroot.
TEST_F(GfxBindingsTest, DeviceObjectIsRootedOnce) {
    std::string errors;
    eval("gfx.Device.getInstance(); gfx.Device.getInstance(); gfx.Device.getInstance()", &errors);
    se::ScriptEngine::getInstance()->garbageCollect();
    // The lookup goes from the native pointer to the script object bound to it, and the reference
    // it gives is returned by the `decRef` at the end of the test.
    se::Object* device = se::Object::getObjectWithPtr(DeviceGraphics::getInstance());
    ASSERT_NE(device, nullptr);
    // Three calls in this test, and more in earlier ones, still leave exactly one root.
    EXPECT_EQ(device->getRootCount(), 1u);
    device->decRef();
}

// The hand-written members: a 20-byte vertex format, buffers made from it and typed
// arrays shorter and longer than what they describe.
const char* const kManualPrelude = R"(
var device = gfx.Device.getInstance();
var fmt20 = new gfx.VertexFormatNative([{ name: 'a_position', type: 5126, num: 2 }, { name: 'a_uv0', type: 5126, num: 2 },
                                        { name: 'a_color', type: 5121, num: 4, normalize: true }]);
function vertexBuffer(data, count) { var vb = new gfx.VertexBuffer(); vb.init(device, fmt20, 35044, data, count); return vb; }
)";

// The format takes 8 + 8 + 4 = 20 bytes, so 4 vertices need 80: 79 bytes are refused and `_bytes`
// stays 0, while an update of 60 bytes at offset 20 just fits. Six 5125 indices need 24 bytes, and
// a `Uint16Array(6)` holds 12. Undefined data is accepted and still sizes the buffer. Writing
// `_format` later leaves the sizes from `init` alone: 2 bytes per index, 12 in total. A refused
// setter still gives "[object Object]", because an assignment expression has the value of its
// right-hand side.
const kite::testing::ScriptCase kManualCases[] = {
    {"bytes of 4 vertices of a 20-byte format", "vertexBuffer(undefined, 4)._bytes", "80", ""},
    {"bytes with data", "var vb = vertexBuffer(new Uint8Array(80), 4); [vb._bytes, vb._numVertices].join()", "80,4", ""},
    {"count from text is 0", "vertexBuffer(undefined, 'four')._numVertices", "0", ""},
    {"short array refused",
     "var vb = new gfx.VertexBuffer(); vb.init(device, fmt20, 35044, new Uint8Array(79), 4); vb._bytes", "0",
     "Function: js_gfx_VertexBuffer_init\narg3 holds fewer bytes than arg4 vertices of the format take!"
     "\\[ERROR\\] Failed to invoke js_gfx_VertexBuffer_init"},
    {"short index array refused",
     "var ib = new gfx.IndexBuffer(); ib.init(device, 5125, 35044, new Uint16Array(6), 6); ib._bytes", "0",
     "arg3 holds fewer bytes than arg4 indices of the format take!"},
    {"object that is no typed array as data", "vertexBuffer([1, 2, 3], 4)._bytes", "0",
     "js_gfx_VertexBuffer_init : Error processing arguments"},
    {"format of another class refused",
     "var vb = new gfx.VertexBuffer(); vb.init(device, new gfx.Program(), 35044, undefined, 4); vb._bytes", "0",
     "js_gfx_VertexBuffer_init : Error processing arguments"},
    {"missing format refused", "var vb = new gfx.VertexBuffer(); vb.init(device, null, 35044, undefined, 4)",
     "undefined", "js_gfx_VertexBuffer_init : Error processing arguments"},
    {"format that is no index format refused",
     "var ib = new gfx.IndexBuffer(); ib.init(device, 5126, 35044, undefined, 6); ib._numIndices", "0",
     "the index format is none of 5121, 5123 and 5125!"},
    {"update with an ordinary array", "vertexBuffer(undefined, 4).update(0, [1, 2])", "undefined",
     "Function: js_gfx_VertexBuffer_update\narg1 isn't a typed array!\\[ERROR\\] Failed to invoke"},
    {"update with a number", "vertexBuffer(undefined, 4).update(0, 5)", "undefined", "\narg1 isn't an object!\\[ERROR\\]"},
    {"update with a text offset", "vertexBuffer(undefined, 4).update('x', new Uint8Array(4))", "undefined",
     "\nConvert arg0 offset failed!\\[ERROR\\] Failed to invoke js_gfx_VertexBuffer_update"},
    {"update with one argument", "vertexBuffer(undefined, 4).update(0)", "undefined",
     "wrong number of arguments: 1, was expecting 2"},
    {"update within the buffer", "var vb = vertexBuffer(undefined, 4); vb.update(20, new Uint8Array(60)); vb._bytes",
     "80", ""},
    {"index format field alone", "var ib = new gfx.IndexBuffer(); ib.init(device, 5123, 35044, undefined, 6);"
                                 "ib._format = 5125; [ib._format, ib._bytesPerIndex, ib._bytes].join()",
     "5125,2,12", ""},
    {"index format field refuses other numbers", "var ib = new gfx.IndexBuffer(); ib._format = 7; ib._format", "5123",
     "Function: js_gfx_IndexBuffer_prop_setFormat\nthe index format is none"},
    {"fields", "var ib = new gfx.IndexBuffer(); ib._usage = 35048; ib._bytesPerIndex = 4; ib._numIndices = 9;"
               "[ib._usage, ib._bytesPerIndex, ib._numIndices, ib._bytes].join()",
     "35048,4,9,0", ""},
    {"field from text", "var vb = vertexBuffer(undefined, 4); vb._usage = 'dynamic'; vb._usage", "35044",
     "Function: js_gfx_VertexBuffer_prop_setUsage\nConvert arg0 offset failed!\\[ERROR\\] Failed to invoke"},
    {"format field takes a holder of a native format",
     "var vb = new gfx.VertexBuffer(); vb._format = { _nativeObj: fmt20 }; vb.init(device, fmt20, 35044, undefined, 1);"
     "vb._bytes",
     "20", ""},
    {"format field refuses another class", "new gfx.VertexBuffer()._format = { _nativeObj: new gfx.Texture2D() }",
     "[object Object]", "js_gfx_VertexBuffer_prop_setFormat : Error processing arguments"},
    {"format field refuses a bare format", "new gfx.VertexBuffer()._format = fmt20", "[object Object]",
     "js_gfx_VertexBuffer_prop_setFormat : Error processing arguments"},
    {"self is the buffer's identity",
     "var a = new gfx.VertexBuffer(), b = new gfx.VertexBuffer(); [a.self() === a.self(1, 2), a.self() !== b.self(),"
     " typeof a.self()].join()",
     "true,true,number", ""},
    {"self of a plain object", "gfx.IndexBuffer.prototype.self.call({})", "undefined",
     "js_gfx_IndexBuffer_self : Invalid Native Object"},
    {"clear", "device.clear({ color: [1, 'x', 0, 0.5], depth: true, stencil: -1.5 })", "undefined", ""},
    {"clear colour that is no array", "device.clear({ color: 5 })", "undefined", "^Invalid clear color flag!\n$"},
    {"clear with no options", "device.clear()", "undefined", "wrong number of arguments: 0, was expecting 1"},
    {"uniforms of each kind", "device.setUniform('u_a', 0.5); device.setUniform(7, true);"
                              "device.setUniform('u_m', new Float32Array(16)); device.setUniform('u_s', 'x');"
                              "device.setUniform('u_o', [1, 2])",
     "undefined", ""},
    {"uniform without value", "device.setUniform('u_a')", "undefined", "wrong number of arguments: 1, was expecting 2"},
    {"frame buffer with empty colours", "new gfx.FrameBuffer().init(device, 4, 4, { colors: [] })", "true", ""},
    {"frame buffer without options", "new gfx.FrameBuffer().init(device, 4, 4, null)", "undefined",
     "Function: js_gfx_FrameBuffer_init\noptions argument isn't an object!\\[ERROR\\] Failed to invoke"},
    {"frame buffer of no device", "new gfx.FrameBuffer().init(new gfx.Program(), 4, 4, null)", "undefined",
     "js_gfx_FrameBuffer_init : Error processing arguments"},
    {"vertex format without arguments", "var f = new gfx.VertexFormatNative(); vertexBuffer(undefined, 1)._bytes",
     "20", "\\): wrong number of arguments: 0\n\\[ERROR\\] Failed to invoke js_gfx_VertexFormat_constructor"},
    {"vertex format without elements",
     "var vb = new gfx.VertexBuffer(); vb.init(device, new gfx.VertexFormatNative([]), 35044, undefined, 4); vb._bytes",
     "0", ""},
};

// The rows depend on the globals `device`, `fmt20` and `vertexBuffer` that the prelude defines. An
// error there ends the test at once, since it would otherwise show up again as a failure in row
// after row.
TEST_F(GfxBindingsTest, ManualMembersTakeScriptStructures) {
    std::string errors;
    eval(kManualPrelude, &errors);
    ASSERT_EQ(errors, "");
    kite::testing::expectCases(kManualCases, "gfx.js");
}

// One options object as script source, with the values expected in the native structure after
// conversion. The conversion is tested without the device, so that defaults, flags and truncation
// can be read directly.
struct ClearCase {
    const char* options;
    // A bit mask with 1 for colour, 2 for depth and 4 for stencil; depth and stencil together give
    // 6. A bit is set even when the value under its key is unusable, and a key inherited through
    // the prototype counts too.
    uint8_t flags;
    // The default is 0, 0, 0, 1. Entries of a four-element array are taken one by one, so `[1,
    // 'x', 0, 0.5]` keeps the default 0 in second place. An array of three replaces nothing, and
    // does so without a message.
    std::array<float, 4> color;
    // Stays at 1.0 unless the value is a number: `depth: true` requests the clear but leaves the
    // default depth.
    double depth;
    // Fractions are cut towards zero, so 2.9 gives 2 and -1.5 gives -1.
    int32_t stencil;
    // Compared as exact text, unlike the error patterns of the script tables.
    const char* stderrText;
};

// The presence of a key requests its clear; only numbers replace the defaults.
const ClearCase kClearCases[] = {
    {"({})", 0, {0, 0, 0, 1}, 1.0, 0, ""},
    {"({ color: [1, 1, 1] })", 1, {0, 0, 0, 1}, 1.0, 0, ""},
    {"({ color: 5 })", 1, {0, 0, 0, 1}, 1.0, 0, "Invalid clear color flag!\n"},
    {"({ color: undefined })", 1, {0, 0, 0, 1}, 1.0, 0, "Invalid clear color flag!\n"},
    {"({ color: [1, 'x', 0, 0.5] })", 1, {1, 0, 0, 0.5f}, 1.0, 0, ""},
    {"({ depth: true, stencil: 2.9 })", 6, {0, 0, 0, 1}, 1.0, 2, ""},
    {"({ depth: 0.25, stencil: -1.5 })", 6, {0, 0, 0, 1}, 0.25, -1, ""},
    {"Object.create({ stencil: 3 })", 4, {0, 0, 0, 1}, 1.0, 3, ""},
};

TEST_F(GfxBindingsTest, ClearOptionsAsTheDeviceGetsThem) {
    // Capturing starts before the script is evaluated, so anything the engine prints while
    // building the object would also count against the expected text.
    for (const ClearCase& c : kClearCases) {
        ::testing::internal::CaptureStderr();
        se::Value options;
        // The parentheses in the table's sources make the engine read `{...}` as an object
        // literal; at the start of a statement it would be a block. The -1 stands in place of a
        // length for a null-terminated string.
        ASSERT_TRUE(se::ScriptEngine::getInstance()->evalString(c.options, -1, &options)) << c.options;
        // A fresh structure for each case, so that a value left untouched by the conversion shows
        // the default and not the previous case's result.
        kb::ClearOptions converted;
        // The conversion succeeds even for a colour that is no array: that case prints a message
        // and keeps the default colour, and the clear goes ahead.
        EXPECT_TRUE(kb::StdArg<kb::ClearOptions>::from(options, &converted)) << c.options;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.stderrText) << c.options;
        EXPECT_EQ(converted.flags, c.flags) << c.options;
        // The four components are copied into an array so that one comparison covers them. The
        // outer parentheses are needed because the macro would otherwise split its arguments at
        // the commas inside the braces.
        EXPECT_EQ((std::array<float, 4>{converted.color[0], converted.color[1], converted.color[2], converted.color[3]}),
                  c.color)
            << c.options;
        // Exact comparison is sound here because 1.0 and 0.25 have exact binary representations.
        EXPECT_EQ(converted.depth, c.depth) << c.options;
        EXPECT_EQ(converted.stencil, c.stencil) << c.options;
    }
}

// The native object bound to the script value of a global variable, retained.
template <typename T>
T* retainedNative(const char* variable) {
    se::Value value;
    se::ScriptEngine::getInstance()->getGlobalObject()->getProperty(variable, &value);
    // The private data is an untyped pointer, so the cast checks nothing: `T` must be the class
    // that the script object was created for. A variable that holds no object gives null.
    auto* native = value.isObject() ? static_cast<T*>(value.toObject()->getPrivateData()) : nullptr;
    // The extra reference keeps the native object valid after script drops or collects its own
    // object. The caller must balance it with `release()`.
    if (native != nullptr) native->retain();
    return native;
}

// Checks which native objects the attachment lists end up with. Script values that cannot serve as
// an attachment must neither fail the call nor shift the entries after them.
TEST_F(GfxBindingsTest, FrameBufferAttachmentsInOrder) {
    std::string errors;
    // Only the first colour and the depth entry are render targets. The number, the program, the
    // stencil number and the plain object are unsuitable, yet `init` returns true and reports no
    // error.
    EXPECT_EQ(eval("var colour = new gfx.Texture2D(); var depth = new gfx.RenderBuffer(); var fb = new gfx.FrameBuffer();"
                   "fb.init(gfx.Device.getInstance(), 4, 4, { colors: [colour, 5, new gfx.Program()], depth: depth,"
                   " stencil: 3, depthStencil: {} })",
                   &errors),
              "true");
    EXPECT_EQ(errors, "");
    FrameBuffer* frameBuffer = retainedNative<FrameBuffer>("fb");
    Texture2D* colour = retainedNative<Texture2D>("colour");
    RenderBuffer* depth = retainedNative<RenderBuffer>("depth");
    ASSERT_NE(frameBuffer, nullptr);
    // What is no render target is a null entry, never another class's object read as one.
    EXPECT_EQ(frameBuffer->getColorBuffers(), (std::vector<RenderTarget*>{colour, nullptr, nullptr}));
    // The depth slot gets the very object that script passed, not a copy, so comparing pointers is
    // enough.
    EXPECT_EQ(frameBuffer->getDepthBuffer(), depth);
    EXPECT_EQ(frameBuffer->getStencilBuffer(), nullptr);
    EXPECT_EQ(frameBuffer->getDepthStencilBuffer(), nullptr);
    // These releases give back the references taken by `retainedNative`; the script variables
    // still hold their objects.
    frameBuffer->release();
    colour->release();
    depth->release();
}

// Covers two things at once: an entry that is no object is skipped, and the normalize flag of one
// element does not carry over to a later one that leaves it out.
TEST_F(GfxBindingsTest, VertexFormatElementsStateTheirOwnNormalizeFlag) {
    std::string errors;
    // The 7 in second place is passed over and takes no room in the layout. `normalize: 0` is
    // there to be read as false.
    eval("var fmt = new gfx.VertexFormatNative([{ name: 'a_color', type: 5121, num: 4, normalize: true }, 7,"
         " { name: 'a_color0', type: 5121, num: 4 }, { name: 'a_uv0', type: 5126, num: 2, normalize: 0 }])",
         &errors);
    VertexFormat* format = retainedNative<VertexFormat>("fmt");
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->getNames(), (std::vector<std::string>{"a_color", "a_color0", "a_uv0"}));
    EXPECT_TRUE(format->getElement(hashName("a_color"))->normalize);
    EXPECT_FALSE(format->getElement(hashName("a_color0"))->normalize);
    // The two colours take 4 bytes each, at offsets 0 and 4, so the coordinates start at 8. Their
    // two 4-byte numbers bring the stride to 16. Had the skipped 7 taken any space, both figures
    // would be larger.
    EXPECT_EQ(format->getElement(hashName("a_uv0"))->offset, 8u);
    EXPECT_EQ(format->_bytes, 16u);
    format->release();
}

// The callback takes its bytes from the `_data` property of the script object at the time of the
// call. The test follows it through three states: a typed array, an ordinary array and a collected
// script object.
TEST_F(GfxBindingsTest, DataFetchReadsTheScriptObjectsDataWhileItLives) {
    std::string errors;
    eval("var kept = new gfx.IndexBuffer(); kept.init(gfx.Device.getInstance(), 5123, 35044, undefined, 3);"
         "kept._data = new Uint16Array([1, 2, 3]);",
         &errors);
    // This reference is what lets the native buffer outlive its script object further down;
    // without it the last callback would be called on a buffer that may already be gone.
    IndexBuffer* buffer = retainedNative<IndexBuffer>("kept");
    ASSERT_NE(buffer, nullptr);
    size_t length = 0;
    const uint8_t* bytes = buffer->getFetchDataCallback()(&length);
    ASSERT_NE(bytes, nullptr);
    // Three 16-bit elements make 6 bytes: the length is counted in bytes, not in elements.
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(bytes)[2], 3);

    eval("kept._data = [1, 2, 3]", &errors);
    // A marker value. It is still 99 after the failed fetch, which shows that the callback leaves
    // the length untouched when it returns null, so callers must test the pointer before they use
    // the length.
    length = 99;
    EXPECT_EQ(buffer->getFetchDataCallback()(&length), nullptr);
    EXPECT_EQ(length, 99u);

    // The buffer outlives its script object: the callback must not reach the collected one.
    eval("kept._data = new Uint16Array(3); kept = undefined", &errors);
    // `_data` was set to a valid typed array again just before the variable was cleared. A null
    // result after the collection therefore comes from the missing script object and not from
    // unusable data.
    se::ScriptEngine::getInstance()->garbageCollect();
    se::ScriptEngine::getInstance()->garbageCollect();
    EXPECT_EQ(buffer->getFetchDataCallback()(&length), nullptr);
    buffer->release();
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

// Takes the whole path from script to pixels: texture, frame buffer, vertex and index buffers,
// program and draw call are all made in script, and the result is read back here with plain GL.
TEST_F(GfxBindingsTest, ScriptDrawsATexturedQuad) {
    std::string errors;
    const std::string result = eval(kQuadScript, &errors);
    EXPECT_EQ(errors, "");
    // The script returns draw calls, width and GL handle joined by commas. The handle is whatever
    // GL assigned, so it is split off at the last comma and the fixed part "1,4" is compared
    // alone.
    const size_t comma = result.rfind(',');
    ASSERT_NE(comma, std::string::npos) << result;
    EXPECT_EQ(result.substr(0, comma), "1,4");
    const GLuint frameHandle = static_cast<GLuint>(std::stoul(result.substr(comma + 1)));
    // Binding the frame's own GL object makes the read come from the texture that was drawn into,
    // whatever the device has bound by now.
    glBindFramebuffer(GL_FRAMEBUFFER, frameHandle);
    // 4 x 4 pixels of 4 bytes, 64 in all. A row is 16 bytes, a multiple of GL's default pack
    // alignment of 4, so the rows follow each other without padding.
    std::array<uint8_t, 4 * 4 * 4> pixels{};
    glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Turns a pixel position into its four bytes. Row 0 is the bottom row, as GL returns it; pixel
    // (3, 0), for example, starts at byte (0 * 4 + 3) * 4 = 12. The values are widened to int so
    // that a failure prints numbers and not characters.
    auto at = [&](int x, int y) {
        const uint8_t* p = &pixels[static_cast<size_t>((y * 4 + x) * 4)];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const std::array<int, 4> red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
        white{255, 255, 255, 255};
    // The vertex at (-1, -1) has the texture coordinate (0, 0), so the first texel lands at the
    // bottom left, the second to its right and the third above it.
    EXPECT_EQ(at(0, 0), red);
    // The inner corner of the red quarter. Its centre samples at 1.5 / 4 = 0.375, still within the
    // first texel; blending between texels would show here as a mixed colour.
    EXPECT_EQ(at(1, 1), red);
    EXPECT_EQ(at(3, 0), green);
    EXPECT_EQ(at(0, 3), blue);
    EXPECT_EQ(at(3, 3), white);
    // The device is shared with the tests that follow, so the default frame buffer is put back.
    eval("device.setFrameBuffer(null)", &errors);
}

// A grid of 1,000 quads over the whole 8 x 8 target, refilled from one typed array and
// drawn every frame; each frame's red byte is its number, tinted by a uniform.
const char* const kQuadsScript = R"(
var device = gfx.Device.getInstance();
var quadTarget = new gfx.Texture2D();
quadTarget.init(device, { width: 8, height: 8, glInternalFormat: 6408, glFormat: 6408, images: [null] });
var quadFrame = new gfx.FrameBuffer();
quadFrame.init(device, 8, 8, { colors: [quadTarget] });
var quadFormat = new gfx.VertexFormatNative([{ name: 'a_position', type: 5126, num: 2 },
    { name: 'a_uv0', type: 5126, num: 2 }, { name: 'a_color', type: 5121, num: 4, normalize: true }]);
var QUADS = 1000, COLUMNS = 40, ROWS = 25;
var store = new ArrayBuffer(QUADS * 4 * 20);
var floats = new Float32Array(store), bytes = new Uint8Array(store);
var quadVertices = new gfx.VertexBuffer();
quadVertices.init(device, quadFormat, 35048, undefined, QUADS * 4);
var indices = new Uint16Array(QUADS * 6);
for (var q = 0; q < QUADS; ++q) indices.set([0, 1, 2, 0, 2, 3].map(function (k) { return q * 4 + k; }), q * 6);
var quadIndices = new gfx.IndexBuffer();
quadIndices.init(device, 5123, 35044, indices, QUADS * 6);
var quadProgram = new gfx.Program();
quadProgram.init(device,
    'attribute vec2 a_position; attribute vec2 a_uv0; attribute vec4 a_color; varying vec4 v_color;' +
    'void main() { v_color = a_color; gl_Position = vec4(a_position, 0.0, 1.0); }',
    'precision mediump float; uniform vec4 u_tint; varying vec4 v_color;' +
    'void main() { gl_FragColor = v_color * u_tint; }');
quadProgram.link();
var corners = [[0, 0], [1, 0], [1, 1], [0, 1]];
function drawQuads(frameNumber) {
    for (var q = 0; q < QUADS; ++q) {
        var x = -1 + 2 * (q % COLUMNS) / COLUMNS, y = -1 + 2 * Math.floor(q / COLUMNS) / ROWS;
        for (var c = 0; c < 4; ++c) {
            var v = q * 4 + c;
            floats[v * 5] = x + corners[c][0] * 2 / COLUMNS;
            floats[v * 5 + 1] = y + corners[c][1] * 2 / ROWS;
            bytes.set([frameNumber & 255, 255, 255, 255], v * 20 + 16);
        }
    }
    quadVertices.update(0, bytes);
    device.setFrameBuffer(quadFrame);
    device.setViewport(0, 0, 8, 8);
    device.clear({ color: [0, 0, 0, 0] });
    device.setVertexBuffer(0, quadVertices);
    device.setIndexBuffer(quadIndices);
    device.setProgram(quadProgram);
    device.setUniform('u_tint', new Float32Array([1, 0.5, 1, 1]));
    device.draw(0, QUADS * 6);
}
)";

// Repeats buffer update, state set-up and draw often enough for errors that build up over many
// frames to appear. The 4,000 vertices have indices up to 3999, well within the 16-bit index
// format.
TEST_F(GfxBindingsTest, ScriptDrawsAThousandQuadsForSixHundredFrames) {
    std::string errors;
    eval(kQuadsScript, &errors);
    ASSERT_EQ(errors, "");
    constexpr int kFrames = 600;
    for (int frame = 0; frame < kFrames; ++frame) {
        // Each frame is a separate evaluation that uses the globals of the set-up script. The
        // check inside the loop stops at the first frame that reports an error and names it.
        eval("drawQuads(" + std::to_string(frame) + ")", &errors);
        ASSERT_EQ(errors, "") << "frame " << frame;
    }
    // 1,000 quads of 4 vertices at 20 bytes each. The size is still that of `init` after 600
    // updates, so refilling did not grow the buffer.
    EXPECT_EQ(eval("quadVertices._bytes", &errors), "80000");
    const GLuint frameHandle = static_cast<GLuint>(std::stoul(eval("quadFrame.getHandle()", &errors)));
    glBindFramebuffer(GL_FRAMEBUFFER, frameHandle);
    std::array<uint8_t, 8 * 8 * 4> pixels{};
    glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The script writes the low byte of the frame number as red. The last frame is 599, and 599 &
    // 255 = 87, so a target that still showed an earlier frame's contents would in general fail
    // the comparison.
    const int lastRed = (kFrames - 1) & 255;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // The byte becomes a fraction in the vertex format, passes through a medium-precision
        // shader and is turned back into a byte, so a difference of one is allowed.
        EXPECT_NEAR(pixels[i], lastRed, 1) << "pixel " << i / 4;
        // The vertices carry 255 and the tint halves it to 127.5, which may be stored as 127 or
        // 128. A tint that never reached the shader would not give this value.
        EXPECT_NEAR(pixels[i + 1], 128, 1) << "pixel " << i / 4;
        // The target is cleared to alpha 0 and the quads write 255, so this shows that the grid of
        // 40 columns and 25 rows left no pixel uncovered.
        EXPECT_EQ(pixels[i + 3], 255) << "pixel " << i / 4;
    }
    eval("device.setFrameBuffer(null)", &errors);
}

// Runs last: later calls on the old device object must not reach the destroyed device.
TEST_F(GfxBindingsTest, DestroyedDeviceLeavesNoScriptObjectOnIt) {
    std::string errors;
    // `old` keeps the script object across the destruction. The call on it must fail with an error
    // but not throw, since the script still goes on to its last expression. That compares `old`
    // with the object for the device asked for afterwards, which has to be a different one.
    EXPECT_EQ(eval("var old = gfx.Device.getInstance(); gfx.Device.destroy(); old.enableBlend(); "
                   "old === gfx.Device.getInstance()",
                   &errors),
              "false");
    // Searched for and not compared whole, because the captured output has more text around this
    // message.
    EXPECT_TRUE(std::regex_search(errors, std::regex("js_gfx_DeviceGraphics_enableBlend : Invalid Native Object")))
        << errors;
}

}  // namespace
