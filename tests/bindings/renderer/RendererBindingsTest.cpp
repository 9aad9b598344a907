// The `renderer` namespace seen from script, over a headless GL context: its class order,
// render stages, effects and their properties, renderers, cameras, scenes and lights, and
// one frame drawn by a renderer that script built, read back from the view.
#include <GLES3/gl3.h>

#include <array>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/core/ClassBinding.h"
#include "bindings/core/ScriptTypedArrays.h"
#include "bindings/gfx/auto/jsb_gfx_auto.h"
#include "bindings/gfx/manual/jsb_gfx_manual.h"
#include "bindings/renderer/auto/jsb_renderer_auto.h"
#include "bindings/renderer/manual/jsb_renderer_manual.h"
#include "foundation/math/Vec2.h"
#include "host/gl/GLSurface.h"
#include "renderer/core/EffectBase.h"
#include "renderer/core/ForwardRenderer.h"
#include "renderer/core/Model.h"
#include "renderer/core/Scene.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/InputAssembler.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"
#include "scripting/jswrapper/SeApi.h"

namespace {

namespace kb = kite::bindings;
using namespace kite::renderer;

// Side in pixels of the square view. The GL surface, the view's renderbuffer, the size reported to
// the renderer and the pixel reads share it, while the scripts pass a literal 8, 8 to init, so a
// new value has to be carried into them as well.
constexpr int kViewSize = 8;

// What the scene graph gives the renderer in the game (the models the batcher makes), as
// the least one drawn frame needs.
struct Helpers {};

// Owns the models handed to scenes as raw pointers. A model has to outlive the frame that draws
// it, so the list grows with each addModel call and is emptied in TearDownTestSuite.
std::vector<std::unique_ptr<Model>>& models() {
    static std::vector<std::unique_ptr<Model>> made;
    return made;
}

// Builds one drawable from script's objects: the buffers go into an input assembler, which the
// model gets together with the effect. Script reaches it as helpers.scene.addModel, and the
// pointers are used without a null check, so callers pass real objects.
void addModel(Scene* scene, VertexBuffer* vertices, IndexBuffer* indices, EffectBase* effect) {
    auto model = std::make_unique<Model>();
    InputAssembler ia;
    ia.setVertexBuffer(vertices);
    ia.setIndexBuffer(indices);
    model->setInputAssembler(ia);
    model->setEffect(effect);
    // The scene takes the plain address while ownership moves to the list on the next line. Moving
    // a unique_ptr leaves the Model where it is, so the scene's pointer stays good until the list
    // is cleared.
    scene->addModel(model.get());
    models().push_back(std::move(model));
}

constexpr kb::SourceFile kTestSource = kb::sourceFile("tests/RendererBindingsTest.cpp");

// Compile-time description of the extra script module, read by bindClass and registerModule. The
// name is the namespace the frame script uses in helpers.scene.addModel, so renaming it here
// breaks that script. The source and style members are addresses, which is why they point at
// constants of static storage.
struct HelperModule {
    static constexpr const char* name = "helpers";
    static constexpr const char* prefix = "js_helpers_";
    static constexpr const kb::SourceFile* source = &kTestSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Retain;
};

}  // namespace

namespace {

// Bound without constructor or finalizer: script gets a holder for the static function and has no
// Helpers object to create or free. It has to be a constant expression, because registerModule
// takes it as a template argument.
constexpr auto kHelpers = kb::bindClass<HelperModule, Helpers>("scene", kb::noConstructor, kb::noFinalizer)
    .rows(kb::staticFunction("addModel", &addModel));

// Never destroyed: tearing the context down at exit would unload the GL driver before
// the leak checker of sanitizer builds could tell its memory apart from ours.
kite::GLSurface& surface() {
    // The lambda runs once, on the first call, and release() gives up the owning pointer, so no
    // destructor runs for the surface at exit.
    static kite::GLSurface* made = [] {
        kite::GLSurface::Options options;
        options.width = kViewSize;
        options.height = kViewSize;
        return kite::GLSurface::create(options).release();
    }();
    return *made;
}

// The application's view: headless surfaces have no framebuffer 0, so the view is a
// framebuffer of our own, bound when the device is made (which takes it as its default).
GLuint viewFramebuffer() {
    // Made on the first call, so a GL context must be current by then; SetUpTestSuite calls
    // makeCurrent first. The lambda leaves the framebuffer bound, but later calls just return its
    // name, so callers bind it themselves.
    static GLuint framebuffer = [] {
        GLuint made = 0, colour = 0;
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        // Eight bits a channel, so a shader output of 1.0 reads back as 255, the value the frame
        // test compares with. Colour is the one attachment: there is no depth or stencil buffer
        // behind the view.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kViewSize, kViewSize);
        glGenFramebuffers(1, &made);
        glBindFramebuffer(GL_FRAMEBUFFER, made);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        return made;
    }();
    return framebuffer;
}

// One script engine and one device serve the whole suite, so script globals and the stage registry
// carry over from test to test. The tests therefore rely on their order of declaration: the first
// evaluates kPrelude, whose device and effectOf later tests use, and registers the 'opaque' stage
// the drawn frame needs.
class RendererBindingsTest : public ::testing::Test {
protected:
    // The order matters: the context is made current, then the view framebuffer is bound, and the
    // engine starts last. Hooks and module callbacks are added before start(), so that the
    // namespaces exist when the first script runs.
    static void SetUpTestSuite() {
        ASSERT_TRUE(surface().makeCurrent());
        glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer());
        installScriptTypedArrayHooks();
        // Gives the renderer its view size in place of an application window. TearDownTestSuite
        // takes the function away again, so it does not stay behind for other suites in the
        // process.
        ForwardRenderer::setViewSizeSource([] { return kite::Vec2(kViewSize, kViewSize); });
        se::ScriptEngine* engine = se::ScriptEngine::getInstance();
        // Paired with the after-cleanup hook on the next line: the class registry exists before
        // the engine initialises and goes once the engine has cleaned up, so it spans the engine's
        // whole run.
        engine->addBeforeInitHook([] { se::ClassRegistry::createClassRegistry(); });
        engine->addAfterCleanupHook([] { se::ClassRegistry::destroyClassRegistry(); });
        engine->addRegisterCallback(registerGfxModule);
        engine->addRegisterCallback(registerGfxManualBindings);
        engine->addRegisterCallback(registerRendererModule);
        engine->addRegisterCallback(registerRendererManualBindings);
        engine->addRegisterCallback(kb::registerModule<HelperModule, kHelpers>);
        ASSERT_TRUE(engine->start());
    }
    // Takes things down from the user to the used. The models refer to effects and buffers that
    // script made, so they go while the engine still lives; the engine goes next, and the device
    // last, after the script objects built on it.
    static void TearDownTestSuite() {
        models().clear();
        se::ScriptEngine::getInstance()->cleanup();
        ForwardRenderer::setViewSizeSource(nullptr);
        DeviceGraphics::destroy();
    }

    // Runs one script and returns the text of its last expression, or "<exception>" when
    // evaluation fails. Whatever reached stderr goes to errors, which is written on every call and
    // must not be null. Both captures end before the function returns, as GoogleTest allows one
    // capturer per stream at a time.
    static std::string eval(const std::string& code, std::string* errors) {
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();  // the device's start-up line and renderer warnings
        se::Value out;
        const bool ran = se::ScriptEngine::getInstance()->evalString(code.c_str(), -1, &out, "renderer.js");
        ::testing::internal::GetCapturedStdout();
        *errors = ::testing::internal::GetCapturedStderr();
        return ran ? out.toStringForce() : "<exception>";
    }

    // For scripts that must run without complaint. The check is an EXPECT because a function that
    // returns a value cannot use ASSERT; the result comes back even when something was written,
    // and the caller compares it.
    static std::string evalQuiet(const std::string& code) {
        std::string errors;
        const std::string result = eval(code, &errors);
        EXPECT_EQ(errors, "") << code;
        return result;
    }
};

// One row of the tables below: a script, the text its last expression must give and what it must
// leave on stderr. A native call that refuses its arguments does not throw. It reports on stderr
// and the script goes on, which is why such rows often expect "undefined" together with a pattern.
struct ScriptCase {
    const char* name;
    const char* script;
    // Compared with the whole text. Most scripts join an array, and join turns null and undefined
    // into nothing: "true," means true followed by an empty value, and ",true,true" starts with
    // one.
    const char* result;
    // Otherwise a regular expression that has to match somewhere in the text, not all of it.
    // Brackets from the messages need escaping, and since a dot does not match a line break,
    // patterns that span several lines use [\s\S]*.
    const char* stderrPattern;  // "" when nothing may be written
};

// Runs the rows in order in the shared engine, so a row sees the globals and stages left by those
// before it. It captures the output itself, because eval is a protected member of the fixture and
// out of reach here. The checks are EXPECTs: a failing row is reported by name and the next one
// still runs.
void runCases(const ScriptCase* begin, const ScriptCase* end) {
    for (const ScriptCase* c = begin; c != end; ++c) {
        std::string errors;
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        se::Value out;
        const bool ran = se::ScriptEngine::getInstance()->evalString(c->script, -1, &out, "renderer.js");
        ::testing::internal::GetCapturedStdout();
        // Ends the capture before anything is checked. Starting the next row's capture while this
        // one is active would abort the test program.
        errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ran ? out.toStringForce() : "<exception>", c->result) << c->name;
        // An empty pattern is a demand for silence and needs its own branch: as a regular
        // expression it would match any text and let unexpected errors through.
        if (c->stderrPattern[0] == '\0') {
            EXPECT_EQ(errors, "") << c->name;
        } else {
            EXPECT_TRUE(std::regex_search(errors, std::regex(c->stderrPattern))) << c->name << "\nstderr: " << errors;
        }
    }
}

// Deduces the length from the array, so a table can grow without a count to keep up to date. The
// inner call passes two pointers and so picks the overload above.
template <size_t N>
void runCases(const ScriptCase (&cases)[N]) {
    runCases(cases, cases + N);
}

// Script helpers every case may use: an effect from one technique of the given passes.
const char* const kPrelude = R"(
var device = gfx.Device.getInstance();
function effectOf(passes) { var e = new renderer.EffectNative(); e.init([{ _passes: passes }]); return e; }
function propertyPass(type, value) { return { _programName: 'p', _properties: { p: { type: type, value: value } } }; }
true
)";

// The stage registry is process-wide: these run first and in this order.
const ScriptCase kStageCases[] = {
    {"ids in registration order",
     "renderer.addStage('opaque'); renderer.addStage('transparent'); renderer.addStage('opaque');"
     "[renderer.stageID('opaque'), renderer.stageID('transparent'), renderer.stageID('shadowcast'),"
     " renderer.stageIDs(['opaque', 'transparent', 'shadowcast']), renderer.stageIDs([])].join()",
     "1,2,-1,3,0", ""},
    {"Config.addStage shares the registry", "renderer.Config.addStage('shadowcast'); renderer.addStage('shadowcast');"
                                            "renderer.stageID('shadowcast')",
     "4", ""},
    {"a number names the stage by its text", "renderer.addStage(5); [renderer.stageID(5), renderer.stageID('5')].join()",
     "8,8", ""},
    {"addStage without arguments", "renderer.addStage(); renderer.stageIDs(['opaque', 'transparent', 'shadowcast', '5'])",
     "15", "\\): wrong number of arguments: 0, was expecting 1\n\\[ERROR\\] Failed to invoke js_renderer_addStage"},
    {"Config.addStage with two arguments", "renderer.Config.addStage('a', 'b'); renderer.stageID('a')", "-1",
     "wrong number of arguments: 2, was expecting 1\n\\[ERROR\\] Failed to invoke js_renderer_Config_addStage"},
    {"stageIDs of a string", "renderer.stageIDs('opaque')", "undefined",
     "^jsb: ERROR: .*\nConvert parameter to vector of String failed!jsb: ERROR: .*Function: js_renderer_getStageIDs\n"
     "Convert arg0 failed!\\[ERROR\\] Failed to invoke js_renderer_getStageIDs"},
    {"stageIDs with a number among the names", "renderer.stageIDs(['opaque', 1])", "undefined",
     "^jsb: ERROR: .*Function: js_renderer_getStageIDs\nConvert arg0 failed!\\[ERROR\\] Failed to invoke"},
    {"new Config has no native object", "typeof new renderer.Config()", "object", ""},
};

// Object.keys lists names in the order they were added, so the first row pins the registration
// order: adding, moving or renaming a class means editing that list. The last row shows
// inheritance from both sides: setProperty is found on EffectVariant and EffectNative objects,
// while init is absent from EffectBase.prototype.
const ScriptCase kNamespaceCases[] = {
    {"class order on the namespace", "Object.keys(renderer).join()",
     "ProgramLib,EffectBase,Camera,AssemblerBase,Assembler,AssemblerSprite,SimpleSprite3D,MemPool,NodeProxy,"
     "SimpleSprite2D,SlicedSprite3D,EffectNative,CustomAssembler,MeshAssembler,MaskAssembler,Light,NodeMemPool,"
     "TiledMapAssembler,Particle3DAssembler,Base,ForwardRenderer,View,RenderFlow,SlicedSprite2D,EffectVariant,Scene,"
     "RenderDataList,Config,addStage,stageIDs,stageID",
     ""},
    {"parents", "[new renderer.ForwardRenderer() instanceof renderer.Base,"
                " new renderer.EffectVariant() instanceof renderer.EffectBase,"
                " new renderer.MaskAssembler() instanceof renderer.AssemblerSprite].join()",
     "true,true,true", ""},
    {"hand-written methods reach the subclasses",
     "[typeof new renderer.EffectVariant().setProperty, typeof new renderer.EffectNative().setProperty,"
     " typeof new renderer.View().getForward, typeof renderer.EffectBase.prototype.init].join()",
     "function,function,function,undefined", ""},
};

// Failed or odd input must leave an effect usable. In the first row the entry 7 is skipped,
// leaving techniques of two passes and one; switching to index 2 or -1 is ignored, so the count
// stays 1. In the self-copy row the techniques have one and two passes. Had the copy appended its
// clones, index 3 would exist and give 2; the expected 1 shows that it does not. In the row over
// each type, kinds maps a type to its count of numbers, and wrong collects the types that fail, so
// a failure names them.
const ScriptCase kEffectCases[] = {
    {"init with several techniques",
     "var e = new renderer.EffectNative();"
     "e.init([{ _passes: [{ _programName: 'a' }, { _programName: 'b' }] }, 7, { _passes: [{ _programName: 'c' }] }]);"
     "var first = e.getPasses().length; e.switchTechnique(1); var second = e.getPasses().length;"
     "e.switchTechnique(2); e.switchTechnique(-1); [first, second, e.getPasses().length, e.getPasses()[0]].join()",
     "2,1,1,", ""},
    {"init with no array", "var e = effectOf([{}]); e.init(5); e.getPasses().length", "1",
     "Convert Effect Asset Failed!jsb: ERROR: .*Function: js_renderer_Effect_init\njs_renderer_Effect_init : Error "
     "processing arguments\\[ERROR\\] Failed to invoke js_renderer_Effect_init"},
    {"init with a technique without passes", "var e = effectOf([{}]); e.init([{}]); e.getPasses().length", "1",
     "Effect Technique Create Failed!jsb: ERROR: .*\njs_renderer_Effect_init : Error processing arguments"},
    {"copy into itself does not grow the list",
     "var e = new renderer.EffectNative(); e.init([{ _passes: [{}] }, { _passes: [{}, {}] }]);"
     "e.copy(e); e.switchTechnique(3); e.getPasses().length",
     "1", ""},
    {"copy appends clones and makes the first current",
     "var e = effectOf([{}]); var o = new renderer.EffectNative(); o.init([{ _passes: [{}, {}] }]);"
     "e.copy(o); var a = e.getPasses().length; e.switchTechnique(1); [a, e.getPasses().length].join()",
     "1,2", ""},
    {"self is a stable handle", "var e = effectOf([{}]); [e.self() === e.self(), e.self() !== effectOf([]).self()].join()",
     "true,true", ""},
    {"defines", "var e = effectOf([{ _defines: { USE_A: false } }]); e.define('USE_A', true);"
                "[e.getDefine('USE_A'), e.getDefine('NONE')].join()",
     "true,", ""},
    {"define, count", "effectOf([{}]).define('A')", "undefined", "wrong number of arguments: 1, was expecting 3"},
    {"setBlend, too many", "effectOf([{}]).setBlend(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)", "undefined",
     "wrong number of arguments: 10, was expecting 9"},
    {"setStencil and setDepth defaults", "var e = effectOf([{}]); e.setStencil(519); e.setStencilTest(false);"
                                         "e.setDepth(true); e.setBlend(); e.setCullMode(1029)",
     "undefined", ""},
    {"getProperty of each kind",
     "var e = effectOf([propertyPass(16, new Float32Array([1, 0.5, 0, 1]))]); var p = e.getProperty('p');"
     "[p.type, p.size, p.value.join(' '), e.getProperty('none')].join()",
     "16,1,1 0.5 0 1,", ""},
    {"a property that does not convert is entered empty",
     "var e = effectOf([{ _properties: { bad: { type: 'x' }, good: { type: 13, value: 2 } } }]);"
     "[e.getPasses().length, e.getProperty('bad').type, e.getProperty('good').value[0]].join()",
     "1,0,2", "Convert Parameter type failed!"},
    {"setProperty, count", "effectOf([{}]).setProperty('p', 1)", "undefined",
     "wrong number of arguments: 2, was expecting 4\n\\[ERROR\\] Failed to invoke js_renderer_EffectBase_setProperty"},
    {"setProperty, pass index", "effectOf([{}]).setProperty('p', 1, 'x', false)", "undefined",
     "js_renderer_EffectBase_setProperty : passIdx Error"},
    {"setProperty of a matrix with a number", "effectOf([propertyPass(26, new Float32Array(16))]).setProperty('p', 5, -1, false)",
     "undefined",
     "Convert parameter to float array failed!jsb: ERROR: .*\njs_renderer_EffectBase_setProperty : Error processing "
     "arguments"},
    {"setProperty of an int vector with a number", "effectOf([propertyPass(7, new Int32Array(3))]).setProperty('p', 5, -1, true)",
     "undefined", "Convert parameter to int array failed!"},
    {"setProperty of a name no pass has", "var e = effectOf([propertyPass(13, 1)]); e.setProperty('q', 2, -1, false);"
                                          "e.getProperty('p').value.join()",
     "1", ""},
    {"setProperty of textures",
     "var t = new gfx.Texture2D(); var e = effectOf([propertyPass(29, null)]);"
     "e.setProperty('p', [t], -1, false); var one = e.getProperty('p').value === t;"
     "e.setProperty('p', [], -1, false); var none = e.getProperty('p').size;"
     "e.setProperty('p', null, -1, false); [one, none, e.getProperty('p').value].join()",
     "true,0,", ""},
    // Every numeric type, copied and bound directly: later writes show through the bound
    // array only, and a bound array shorter than one value is never read past its end.
    {"properties of each type, copied and bound directly",
     "var kinds = { 5: 1, 6: 2, 7: 3, 8: 4, 13: 1, 14: 2, 15: 3, 16: 4, 18: 4, 22: 9, 26: 16, 99: 3, 100: 4 };"
     "var wrong = [];"
     "Object.keys(kinds).forEach(function (type) {"
     "  var n = kinds[type], ints = type < 9, make = function (k) { return ints ? new Int32Array(k) : new Float32Array(k); };"
     "  var e = effectOf([propertyPass(+type, n === 1 ? 0 : make(n)), propertyPass(+type, n === 1 ? 0 : make(n))]);"
     "  if (n === 1) { e.setProperty('p', 3, -1, true); if (e.getProperty('p', 1).value[0] !== 3) wrong.push(type); return; }"
     "  var copied = make(n), bound = make(n); copied.fill(2); bound.fill(2);"
     "  e.setProperty('p', copied, 0, false); e.setProperty('p', bound, 1, true); copied[0] = 7; bound[0] = 7;"
     "  if (e.getProperty('p', 0).value[0] !== 2 || e.getProperty('p', 1).value[0] !== 7) wrong.push(type);"
     "  var shorter = make(n - 1); e.setProperty('p', shorter, 1, true);"
     "  if (e.getProperty('p', 1).value.length >= n) wrong.push(type + ' short');"
     "});"
     "wrong.join()",
     "", ""},
    {"variant of an effect", "var e = effectOf([{}, {}]); var v = new renderer.EffectVariant(e);"
                             "[v.getEffect() === e, v.getPasses().length, new renderer.EffectVariant().getEffect()].join()",
     "true,2,", ""},
    {"variant with two arguments", "var v = new renderer.EffectVariant(1, 2); v.getEffect()", "undefined",
     "\\): wrong number of arguments: 2\n\\[ERROR\\] Failed to invoke js_renderer_EffectVariant_constructor[\\s\\S]*"
     "js_renderer_EffectVariant_getEffect : Invalid Native Object"},
    {"variant hash", "var v = new renderer.EffectVariant(); v.updateHash(12.5); v.updateHash('x')", "undefined",
     "js_renderer_EffectVariant_updateHash : Error processing arguments"},
    {"program library", "var lib = new renderer.ProgramLib(device, [{ name: 'a', vert: 'v', frag: 'f' }]);"
                        "lib.define('b', 'v', 'f', []); lib.define('c', 'v', 'f', 3)",
     "undefined", "js_renderer_ProgramLib_define : Error processing arguments"},
};

// Shows which argument forms are accepted. Base.init takes two or three arguments; with 7 as the
// device no form fits, and the message still says "wrong number of arguments: 2", so the number
// there is the count passed, not proof that the count was at fault. Likewise render() is refused
// for its count, while render(null) gets past that check and fails on the argument itself.
// getProgramLib gives an empty value until init has run, then the same object each time.
const ScriptCase kRendererCases[] = {
    {"program library before and after init",
     "var r = new renderer.ForwardRenderer(); var before = r.getProgramLib();"
     "r.init(device, [{ name: 'a', vert: 'v', frag: 'f' }], null, 8, 8);"
     "[before, r.getProgramLib() instanceof renderer.ProgramLib, r.getProgramLib() === r.getProgramLib()].join()",
     ",true,true", ""},
    {"base init forms", "var b = new renderer.Base(); [b.init(device, []), b.init(device, [], null)].join()", "true,true",
     ""},
    {"base init with a number as device", "new renderer.Base().init(7, [])", "undefined",
     "\\): wrong number of arguments: 2\n"},
    {"base init with four arguments", "new renderer.Base().init(device, [], null, 1)", "undefined",
     "wrong number of arguments: 4\n"},
    {"render without arguments", "new renderer.ForwardRenderer().render()", "undefined",
     "wrong number of arguments: 0, was expecting 2"},
    {"render without a scene", "new renderer.ForwardRenderer().render(null)", "undefined",
     "js_renderer_ForwardRenderer_render : Error processing arguments"},
};

// Numbers pass through native types, and the expected text shows it: 0.01 comes back as the
// nearest 32-bit float, 0.009999999776482582, and type 257 keeps its low byte, 257 - 256 = 1. In
// the round trips the camera stands at (2, -1, 10) without rotation, so the point at z = -3 lies
// 13 units away, inside both depth ranges (0.5 to 50 and 1 to 100). The way to the screen and back
// may lose float precision, hence the 1e-4 tolerance. A failed conversion leaves the out object
// alone: x stays 9.
const ScriptCase kCameraCases[] = {
    {"camera defaults as 32-bit floats",
     "var c = new renderer.Camera(); [c.getType(), c.getDepth(), c.getStencil(), c.getCullingMask(), c.getClearFlags(),"
     " c.getStages().length, c.getFrameBuffer(), c.getNear(), c.getFar(), c.getFov(), c.getOrthoHeight(),"
     " c.getPriority()].join()",
     "0,1,1,1,3,0,,0.009999999776482582,1000,0.7853981852531433,10,0", ""},
    {"type keeps the low byte, fov is a float",
     "var c = new renderer.Camera(); c.setType(257); c.setFov(3.14159265); [c.getType(), c.getFov()].join()",
     "1,3.1415927410125732", ""},
    {"rect with a string", "new renderer.Camera().setRect(0, 0, 'a', 1)", "undefined",
     "js_renderer_Camera_setRect : Error processing arguments"},
    {"colour with three numbers", "new renderer.Camera().setColor(1, 1, 1)", "undefined",
     "wrong number of arguments: 3, was expecting 4"},
    {"frame buffer", "var c = new renderer.Camera(), fb = new gfx.FrameBuffer(); c.setFrameBuffer(fb);"
                     "var same = c.getFrameBuffer() === fb; c.setFrameBuffer(null); [same, c.getFrameBuffer()].join()",
     "true,", ""},
    {"stages are a new array each time", "var c = new renderer.Camera(); c.setStages(['opaque', 'transparent']);"
                                         "var a = c.getStages(), b = c.getStages(); [a !== b, a.join('+'), b.join('+')].join()",
     "true,opaque+transparent,opaque+transparent", ""},
    {"screenToWorld with a point missing z", "var out = { x: 9 }; new renderer.Camera().screenToWorld(out, { x: 1, y: 2 }, 100, 100)"
                                              " + ',' + out.x",
     "undefined,9", "Function: js_renderer_Camera_screenToWorld\nConvert arg1 failed!\\[ERROR\\] Failed to invoke"},
    {"screenToWorld with a string size", "new renderer.Camera().screenToWorld({}, { x: 1, y: 2, z: 0 }, '100', 100)",
     "undefined", "Convert arg2 failed!"},
    {"point results are the object passed", "var c = new renderer.Camera(), v = new renderer.View(), o = {};"
                                            "[c.screenToWorld(o, { x: 1, y: 1, z: 0 }, 10, 10) === o,"
                                            " c.worldToScreen(o, { x: 1, y: 1, z: 0 }, 10, 10) === o, v.getForward(o) === o,"
                                            " v.getPosition(o) === o].join()",
     "true,true,true,true", ""},
    {"getForward without arguments", "new renderer.View().getForward()", "undefined",
     "wrong number of arguments: 0, was expecting 1\n\\[ERROR\\] Failed to invoke js_renderer_View_getForward"},
    {"getPosition with two arguments", "new renderer.View().getPosition({}, {})", "undefined",
     "wrong number of arguments: 2, was expecting 1"},
    {"setNode of an object without a proxy", "new renderer.Camera().setNode({})", "undefined",
     "js_renderer_Camera_setNode : Cannot find node proxy form Node"},
    {"setNode with a null proxy", "var c = new renderer.Camera(); c.setNode({ _proxy: null }); c.getNode(1, 2, 3)", "null",
     ""},
    {"setNode with a number as proxy", "new renderer.Camera().setNode({ _proxy: 3 })", "undefined",
     "js_renderer_Camera_setNode : Invalid Node Proxy"},
    {"camera method on a light", "renderer.Camera.prototype.setNode.call(new renderer.Light(), {})", "undefined",
     "js_renderer_Camera_setNode : Invalid Native Object"},
    {"orthographic round trip",
     "var c = new renderer.Camera(); c.setType(1); c.setOrthoHeight(5); c.setNear(0.5); c.setFar(50);"
     "c.setWorldMatrix({ m00: 1, m01: 0, m02: 0, m03: 0, m04: 0, m05: 1, m06: 0, m07: 0, m08: 0, m09: 0, m10: 1,"
     " m11: 0, m12: 2, m13: -1, m14: 10, m15: 1 });"
     "var p = { x: 1.5, y: -2, z: -3 }, s = {}, w = {}; c.worldToScreen(s, p, 100, 80); c.screenToWorld(w, s, 100, 80);"
     "[Math.abs(w.x - p.x) < 1e-4, Math.abs(w.y - p.y) < 1e-4, Math.abs(w.z - p.z) < 1e-4].join()",
     "true,true,true", ""},
    {"perspective round trip",
     "var c = new renderer.Camera(); c.setNear(1); c.setFar(100);"
     "c.setWorldMatrix({ m00: 1, m01: 0, m02: 0, m03: 0, m04: 0, m05: 1, m06: 0, m07: 0, m08: 0, m09: 0, m10: 1,"
     " m11: 0, m12: 2, m13: -1, m14: 10, m15: 1 });"
     "var p = { x: 1.5, y: -2, z: -3 }, s = {}, w = {}; c.worldToScreen(s, p, 100, 80); c.screenToWorld(w, s, 100, 80);"
     "[Math.abs(w.x - p.x) < 1e-4, Math.abs(w.y - p.y) < 1e-4, Math.abs(w.z - p.z) < 1e-4].join()",
     "true,true,true", ""},
};

// A scene keeps what it is given, duplicates included: the same camera added twice counts 2, and
// one removeCamera takes off a single entry, leaving 1. Sorting is ascending, so priorities 5, -1,
// 3 come out as -1, 3, 5. An index at or past the count gives null and a message instead of a
// failure. The array from getLights is a snapshot: it still holds two lights after removeLight has
// brought the scene down to one.
const ScriptCase kSceneCases[] = {
    {"a new scene", "var s = new renderer.Scene(); [s.getCameraCount(), s.getCameras().length].join()", "0,0", ""},
    {"the same camera twice", "var s = new renderer.Scene(), c = new renderer.Camera(); s.addCamera(c); s.addCamera(c);"
                              "var two = s.getCameraCount(); s.removeCamera(c);"
                              "[two, s.getCameraCount(), s.getCamera(0) === c, s.getCameras()[0] === c].join()",
     "2,1,true,true", ""},
    {"cameras by priority", "var s = new renderer.Scene();"
                            "[5, -1, 3].forEach(function (p) { var c = new renderer.Camera(); c.setPriority(p); s.addCamera(c); });"
                            "s.sortCameras(); s.getCameras().map(function (c) { return c.getPriority(); }).join()",
     "-1,3,5", ""},
    {"camera index past the count", "var s = new renderer.Scene(); s.addCamera(new renderer.Camera()); s.getCamera(1)",
     "null", "camera index 1 is out of range \\(count 1\\)"},
    {"light index past the count", "new renderer.Scene().getLight(0)", "null", "light index 0 is out of range"},
    {"no camera to add", "var s = new renderer.Scene(); s.addCamera(null); s.getCameraCount()", "0",
     "js_renderer_Scene_addCamera : Error processing arguments"},
    {"lights and views", "var s = new renderer.Scene(), a = new renderer.Light(), b = new renderer.Light();"
                         "s.addLight(a); s.addLight(b); s.addView(new renderer.View()); var l = s.getLights();"
                         "s.removeLight(a); [l.length, l[0] === a, l[1] === b, s.getLightCount(), s.getLight(0) === b].join()",
     "2,true,true,1,true", ""},
};

// Covers values a light derives. The colour uniform is colour times intensity, whichever is set
// first: (1, 0.5, 0) at 2 gives (2, 1, 0), and 0.5 set before (1, 0, 2) gives (0.5, 0, 1). The
// spot uniform is the cosine of half the angle, so the default of a third of pi gives cos(pi / 6),
// about 0.866. Math.fround rounds the expected numbers to 32 bits, as the getters return floats.
// The shadow map is made by update, not by setShadowType, and a later update with type 0 drops it.
const ScriptCase kLightCases[] = {
    {"light defaults as 32-bit floats",
     "var l = new renderer.Light(); var f = Math.fround;"
     "[l.getType(), l.getShadowType(), l.getShadowResolution(), l.getSpotAngle() === f(Math.PI / 3),"
     " l.getShadowBias() === f(0.0005), Math.abs(l.getSpotAngleUniform() - Math.cos(Math.PI / 6)) < 1e-6,"
     " l.getShadowMinDepth(), l.getShadowMaxDepth(), JSON.stringify(l.getColor()), JSON.stringify(l.getColorUniform()),"
     " l.getShadowMap(), l.getViewProjMatrix().join(' ')].join()",
     "0,0,1024,true,true,true,1,1,{\"r\":1,\"g\":1,\"b\":1},{\"x\":1,\"y\":1,\"z\":1},,"
     "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
     ""},
    {"spot light depths", "var l = new renderer.Light(); l.setType(2); [l.getShadowMaxDepth(), l.getShadowMinDepth()].join()",
     "1000,1", ""},
    {"colour uniform scaled by intensity",
     "var l = new renderer.Light(); l.setColor(1, 0.5, 0); l.setIntensity(2);"
     "[JSON.stringify(l.getColorUniform()), JSON.stringify(l.getColor())].join()",
     "{\"x\":2,\"y\":1,\"z\":0},{\"r\":1,\"g\":0.5,\"b\":0}", ""},
    {"intensity before colour", "var l = new renderer.Light(); l.setIntensity(0.5); l.setColor(1, 0, 2);"
                                "JSON.stringify(l.getColorUniform())",
     "{\"x\":0.5,\"y\":0,\"z\":1}", ""},
    {"spot uniform", "var l = new renderer.Light(); l.setSpotAngle(Math.PI / 2);"
                     "Math.abs(l.getSpotAngleUniform() - Math.cos(Math.PI / 4)) < 1e-6",
     "true", ""},
    {"colour with two numbers", "new renderer.Light().setColor(1, 2)", "undefined",
     "wrong number of arguments: 2, was expecting 3"},
    {"colour with a string", "var l = new renderer.Light(); l.setColor(1, 'a', 2); JSON.stringify(l.getColor())",
     "{\"r\":1,\"g\":1,\"b\":1}", "js_renderer_Light_setColor : Error processing arguments"},
    {"view-projection twice", "var l = new renderer.Light(), a = l.getViewPorjMatrix(), b = l.getViewProjMatrix();"
                              "[a !== b, a.join() === b.join(), l.getViewProjMatrix() !== b].join()",
     "true,true,true", ""},
    {"setNode forms", "var l = new renderer.Light(); l.setNode({ _proxy: null }); l.setNode({}); l.setNode({ _proxy: 3 })",
     "undefined",
     "js_renderer_Light_setNode : Cannot find node proxy form Node[\\s\\S]*js_renderer_Light_setNode : Invalid Node Proxy"},
    {"extractView with a number as view", "new renderer.Light().extractView(3, [])", "undefined",
     "Function: js_renderer_Light_extractView\nConvert arg0 failed!"},
    {"extractView with a number as stages", "new renderer.Light().extractView(new renderer.View(), 3)", "undefined",
     "Convert arg1 failed!\\[ERROR\\] Failed to invoke js_renderer_Light_extractView"},
    {"extractView of a directional light", "var l = new renderer.Light(), v = new renderer.View(); l.setShadowResolution(16);"
                                           "l.extractView(v, ['shadowcast']); JSON.stringify(v.getPosition({}))",
     "{\"x\":0,\"y\":0,\"z\":0}", ""},
    {"shadow map follows the shadow type",
     "var l = new renderer.Light(); l.setShadowResolution(16); l.setShadowType(1); l.update(device);"
     "var map = l.getShadowMap(); var made = map instanceof gfx.Texture2D && map.getWidth() === 16;"
     "l.setShadowType(0); l.update(device); [made, l.getShadowMap()].join()",
     "true,", ""},
};

TEST_F(RendererBindingsTest, ScriptCallsReachTheRenderer) {
    // An ASSERT, because the tables call device, effectOf and propertyPass from this script and
    // would fail row after row without them. The script ends in true to have a value to compare.
    ASSERT_EQ(evalQuiet(kPrelude), "true");
    // Has to come first, while the registry is empty. Each new name takes the next power of two:
    // opaque 1, transparent 2, shadowcast 4, '5' 8. stageIDs adds up the known ones, so it gives 3
    // while shadowcast is unknown and 15 once the four are in. Registering a name again changes
    // nothing.
    runCases(kStageCases);
    runCases(kNamespaceCases);
    runCases(kEffectCases);
    runCases(kRendererCases);
    // The camera rows read stage names back from the camera, and the light rows pass 'shadowcast'
    // to extractView; these names were registered by the stage table above.
    runCases(kCameraCases);
    runCases(kSceneCases);
    runCases(kLightCases);
}

// Ids are the 32 bits of a 32-bit integer: the name that takes the last one reads as
// negative through stageID, and names after it get none.
TEST_F(RendererBindingsTest, StageIdsRunOutAfterTheThirtySecondName) {
    std::string errors;
    // Forty names are more than the 32 bits can hold, so the ids run out however many stages
    // earlier tests registered. For the same reason the script looks up which name got the last
    // bit instead of assuming its index.
    const std::string ids = eval(
        "var ids = []; for (var i = 0; i < 40; ++i) { renderer.addStage('many' + i); ids.push(renderer.stageID('many' + i)); }"
        "var lastName = 'many' + ids.indexOf(-2147483648);"
        "[ids.filter(function (id) { return id === -2147483648; }).length, renderer.stageIDs([lastName]), ids[39]].join()",
        &errors);
    // Exactly one name holds the top bit; stageIDs returns that bit unsigned, 2147483648, where
    // stageID gave -2147483648; and the fortieth name has no id, so it reads -1. The registry is
    // full from here on, and later tests can use just the stages that are already in it.
    EXPECT_EQ(ids, "1,2147483648,-1");
}

// A library that script took from a renderer outlives script's hold on the renderer.
TEST_F(RendererBindingsTest, ProgramLibraryKeepsItsRenderer) {
    // The function scope drops r on return, so the global keptLibrary is script's one remaining
    // way to the renderer's objects.
    evalQuiet("var keptLibrary = (function () { var r = new renderer.ForwardRenderer();"
              " r.init(device, [{ name: 'a', vert: 'v', frag: 'f' }], null, 8, 8); return r.getProgramLib(); })(); true");
    // Collected twice, since a second pass can take objects that were still held by something the
    // first pass freed.
    se::ScriptEngine::getInstance()->garbageCollect();
    se::ScriptEngine::getInstance()->garbageCollect();
    // Defining a program makes a real call into the library after the collections, and evalQuiet
    // also fails the test if the call reports an error.
    EXPECT_EQ(evalQuiet("keptLibrary.define('b', 'v', 'f', []); true"), "true");
}

// The variant's effect lives while the variant does, whatever becomes of its script object.
TEST_F(RendererBindingsTest, VariantKeepsItsEffect) {
    // The effect is created inside the call and stored nowhere else in script, so after the
    // function returns it is reachable through the variant alone.
    evalQuiet("var keptVariant = (function () { return new renderer.EffectVariant(effectOf([{}, {}])); })(); true");
    se::ScriptEngine::getInstance()->garbageCollect();
    se::ScriptEngine::getInstance()->garbageCollect();
    // Gives the variant the effect it already has. If the old one were let go before the new one
    // was taken, this could drop the last hold on it. The count of 2 comes from the two passes
    // given to effectOf, so the variant still has its passes afterwards.
    EXPECT_EQ(evalQuiet("keptVariant.setEffect(keptVariant.getEffect()); keptVariant.getPasses().length"), "2");
}

// A 2 x 2 quad over the whole view in one colour, the colour a FLOAT4 property of its
// effect bound to a script array: writing the array recolours the next frame. The scene
// gives its models up after every frame, as the batcher makes them anew for each.
const char* const kFrameScript = R"(
var fr = new renderer.ForwardRenderer();
fr.init(device, [{ name: 'flat',
    vert: 'attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }',
    frag: 'precision mediump float; uniform vec4 color; void main() { gl_FragColor = color; }' }], null, 8, 8);
var colour = new Float32Array([1, 0, 0, 1]);
var effect = effectOf([{ _programName: 'flat', _stage: 'opaque', _properties: { color: { type: 16, value: new Float32Array(4) } } }]);
effect.setProperty('color', colour, -1, true);

var format = new gfx.VertexFormatNative([{ name: 'a_position', type: 5126, num: 2 }]);
var vb = new gfx.VertexBuffer(), ib = new gfx.IndexBuffer();
vb.init(device, format, 35044, new Float32Array([-1, -1, 1, -1, 1, 1, -1, 1]), 4);
ib.init(device, 5123, 35044, new Uint16Array([0, 1, 2, 0, 2, 3]), 6);

var camera = new renderer.Camera();
camera.setStages(['opaque']);
camera.setColor(0, 0, 0, 1);
var scene = new renderer.Scene();
scene.addCamera(camera);
helpers.scene.addModel(scene, vb, ib, effect);
fr.render(scene, 0.016);
true
)";

// Reads one pixel of the view as red, green, blue and alpha from 0 to 255. Coordinates start at
// the lower left and must stay below kViewSize, as GL leaves values outside the framebuffer
// undefined. The bytes are widened to int so that a failed comparison prints plain numbers.
std::array<int, 4> pixelAt(int x, int y) {
    std::array<uint8_t, 4> pixel{};
    // Bound anew on each read, so the result does not depend on which framebuffer was left bound
    // by the drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer());
    // Waits until the drawing is finished, because it copies into client memory, so no glFinish is
    // needed before it. One RGBA pixel fills the four bytes exactly.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// Draws the same scene twice through objects that script made, changing just the numbers in the
// bound array between the frames. The camera clears to opaque black, so a quad that was not drawn
// would read 0, 0, 0, 255 and match neither expected colour.
TEST_F(RendererBindingsTest, ScriptBuiltRendererDrawsAndFollowsTheBoundArray) {
    // The second half uses fr, scene, colour and the buffers this script leaves as globals, so the
    // test stops here if it fails.
    ASSERT_EQ(evalQuiet(kFrameScript), "true");
    const std::array<int, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_EQ(pixelAt(0, 0), red);
    // The corner opposite to (0, 0), here (7, 7): together the two show that the quad spans the
    // whole viewport and not just a part at the origin.
    EXPECT_EQ(pixelAt(kViewSize - 1, kViewSize - 1), red);
    // Turns the array from 1, 0, 0, 1 into 0, 0, 1, 1 without another setProperty. The effect was
    // given the array with the last argument true, so it reads the script's own memory; with a
    // copy the second frame would stay red.
    ASSERT_EQ(evalQuiet("colour[0] = 0; colour[2] = 1; helpers.scene.addModel(scene, vb, ib, effect); fr.render(scene, 0.016); true"), "true");
    EXPECT_EQ(pixelAt(0, 0), blue);
    EXPECT_EQ(pixelAt(kViewSize - 1, kViewSize - 1), blue);
}

}  // namespace
