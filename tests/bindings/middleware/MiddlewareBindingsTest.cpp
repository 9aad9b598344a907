// The `middleware` namespace seen from script: module ids, the manager's single instance
// and script-made managers, the texture records and their texture-parameter callback.
#include <string>

#include <gtest/gtest.h>

#include "bindings/gfx/auto/jsb_gfx_auto.h"
#include "bindings/middleware/auto/jsb_kite_editor_support_auto.h"
#include "tests/bindings/core/ScriptCaseTable.h"
#include "middleware/MiddlewareManager.h"
#include "middleware/Texture2D.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "scripting/jswrapper/SeApi.h"

namespace {

using kite::middleware::MiddlewareManager;
using kite::middleware::Texture2D;

// The script side's tie between a texture and its callback function, counted.
const char* const kJsbScript = R"(
var jsb = { ties: 0,
            registerNativeRef: function (owner, target) { jsb.ties++; },
            unregisterNativeRef: function (owner, target) { jsb.ties--; } };
)";

class MiddlewareBindingsTest : public ::testing::Test {
protected:
    // The gfx module is registered as well because the cases pass gfx objects to the middleware
    // textures. The script's `jsb` object is installed before any callback is set, so that each
    // tie is counted from zero.
    static void SetUpTestSuite() {
        ASSERT_TRUE(kite::testing::startEngineWith(registerGfxModule, registerMiddlewareModule));
        ASSERT_TRUE(se::ScriptEngine::getInstance()->evalString(kJsbScript));
    }
    // The engine is cleaned up first, so that script objects go while the manager and the graphics
    // device they may refer to still exist.
    static void TearDownTestSuite() {
        se::ScriptEngine::getInstance()->cleanup();
        MiddlewareManager::destroyInstance();
        kite::renderer::DeviceGraphics::destroy();
    }

    static std::string eval(const std::string& code, std::string* errors) {
        return kite::testing::evalCapturing(code, "middleware.js", errors);
    }

    // The second pass picks up objects that were held only by something the first one finalized.
    static void collect() {
        se::ScriptEngine::getInstance()->garbageCollect();
        se::ScriptEngine::getInstance()->garbageCollect();
    }

    // The native texture bound to the script value of a global variable, retained.
    static Texture2D* retainedTexture(const char* variable) {
        se::Value value;
        se::ScriptEngine::getInstance()->getGlobalObject()->getProperty(variable, &value);
        // The private data is untyped and the cast unchecked, so the variable must hold a
        // middleware.Texture2D. Anything that is not an object gives null, which the callers
        // assert against.
        auto* texture = value.isObject() ? static_cast<Texture2D*>(value.toObject()->getPrivateData()) : nullptr;
        // The extra reference lets the native texture outlive its script object; the caller has to
        // pair it with release().
        if (texture != nullptr) texture->retain();
        return texture;
    }

    // The callback receives these four values in this order, after the texture index.
    static Texture2D::TexParams linearClamp() { return {9729, 9729, 33071, 33071}; }
};

const kite::testing::ScriptCase kCases[] = {
    // First: no module id was drawn before in this process.
    {"first module id", "middleware.MiddlewareManager.generateModuleID()", "1", ""},
    {"module ids advance", "var M = middleware.MiddlewareManager; M.generateModuleID() + 1 === M.generateModuleID()",
     "true", ""},
    {"one instance", "var M = middleware.MiddlewareManager; M.getInstance() === M.getInstance()", "true", ""},
    {"script-made manager is its own",
     "var own = new middleware.MiddlewareManager(); own.update(0.016); own.render(0.016);"
     "own !== middleware.MiddlewareManager.getInstance()",
     "true", ""},
    {"update without time step", "middleware.MiddlewareManager.getInstance().update()", "undefined",
     "wrong number of arguments: 0, was expecting 1\n\\[ERROR\\] Failed to invoke "
     "js_kite_editor_support_MiddlewareManager_update"},
    {"render with text", "middleware.MiddlewareManager.getInstance().render('x')", "undefined",
     "js_kite_editor_support_MiddlewareManager_render : Error processing arguments"},
    {"destroyed instance fails softly",
     "var M = middleware.MiddlewareManager; var old = M.getInstance(); M.destroyInstance(); old.update(0);"
     "var fresh = M.getInstance(); fresh.update(0); fresh !== old",
     "true", "js_kite_editor_support_MiddlewareManager_update : Invalid Native Object\\[ERROR\\] Failed to invoke"},
    {"destroy spares script-made managers",
     "var own = new middleware.MiddlewareManager(); middleware.MiddlewareManager.destroyInstance(); own.update(0)",
     "undefined", ""},
    {"pixels truncate", "var t = new middleware.Texture2D(); t.setPixelsWide(10.9); t.setPixelsHigh(true);"
                        "[t.getPixelsWide(), t.getPixelsHigh(), t.getRealTextureIndex()].join()",
     "10,1,0", ""},
    {"pixels from text", "new middleware.Texture2D().setPixelsWide('wide')", "undefined",
     "js_kite_editor_support_Texture2D_setPixelsWide : Error processing arguments"},
    {"parameters have no script form", "new middleware.Texture2D().setTexParameters({})", "undefined",
     "js_kite_editor_support_Texture2D_setTexParameters : Error processing arguments\\[ERROR\\] Failed to invoke"},
    {"parameters without argument", "new middleware.Texture2D().setTexParameters()", "undefined",
     "wrong number of arguments: 0, was expecting 1"},
    {"native texture kept", "var t = new middleware.Texture2D(); var g = new gfx.Texture2D(); t.setNativeTexture(g);"
                            "var same = t.getNativeTexture() === g; t.setNativeTexture(null); [same, t.getNativeTexture()].join()",
     "true,", ""},
    {"native texture of another class", "new middleware.Texture2D().setNativeTexture(new gfx.Program())", "undefined",
     "js_kite_editor_support_Texture2D_setNativeTexture : Error processing arguments"},
    {"texture of another class as this",
     "middleware.Texture2D.prototype.getPixelsWide.call(new middleware.MiddlewareManager())", "undefined",
     "js_kite_editor_support_Texture2D_getPixelsWide : Invalid Native Object"},
};

TEST_F(MiddlewareBindingsTest, ScriptCallsReachTheMiddlewareLayer) { kite::testing::expectCases(kCases, "middleware.js"); }

TEST_F(MiddlewareBindingsTest, ScriptMadeManagerIsDeletedWithItsObject) {
    std::string errors;
    // `kept` holds the single manager from script, while the other manager is made inside a
    // function so that nothing refers to it once the call returns.
    eval("var M = middleware.MiddlewareManager; var kept = M.getInstance();"
         "(function () { new M().update(0); })()",
         &errors);
    collect();
    // The single manager survives collection of any object; the script-made one does not
    // (the sanitizer build reports it otherwise).
    EXPECT_EQ(eval("kept === M.getInstance()", &errors), "true");
}

// The parameters are set from native code, since script cannot pass them: setTexParameters has no
// conversion for an object. `jsb.ties` counts registrations minus removals and so shows whether
// each function is let go exactly once.
TEST_F(MiddlewareBindingsTest, TexParamCallbackCallsTheLatestFunction) {
    std::string errors;
    eval("var calls = []; var tex = new middleware.Texture2D(); tex.setRealTextureIndex(3);"
         "tex.setTexParamCallback(function () { calls.push(['first', this === tex].concat([].slice.call(arguments))); });",
         &errors);
    Texture2D* texture = retainedTexture("tex");
    ASSERT_NE(texture, nullptr);
    texture->setTexParameters(linearClamp());
    // The callback gets the texture object as `this`, then index 3 and the four parameters.
    // join(';') separates calls, and the commas come from the array inside the one call.
    EXPECT_EQ(eval("calls.join(';')", &errors), "first,true,3,9729,9729,33071,33071");
    EXPECT_EQ(eval("jsb.ties", &errors), "1");

    // `calls` is emptied after the new function is set, so the next result holds only what the
    // following setTexParameters causes.
    eval("tex.setTexParamCallback(function (i) { calls.push('second ' + i); }); calls = [];", &errors);
    texture->setTexParameters(linearClamp());
    EXPECT_EQ(eval("calls.join(';')", &errors), "second 3");
    EXPECT_EQ(eval("jsb.ties", &errors), "1") << "the replaced function's tie is undone";

    // Whatever is not a function clears the callback without an error. The first round removes the
    // function; the other two show that clearing again stays quiet.
    for (const char* cleared : {"null", "5", "({})"}) {
        eval(std::string("tex.setTexParamCallback(") + cleared + "); calls = [];", &errors);
        EXPECT_EQ(errors, "") << cleared;
        texture->setTexParameters(linearClamp());
        EXPECT_EQ(eval("calls.length", &errors), "0") << cleared;
    }
    // Were the tie removed once per clearing instead of once per function, the count would be
    // below zero here.
    EXPECT_EQ(eval("jsb.ties", &errors), "0");
    // Gives back the reference taken by retainedTexture.
    texture->release();
}

// The texture outlives its script object: its callback must not call into a collected one.
TEST_F(MiddlewareBindingsTest, TexParamCallbackAfterItsTextureObjectWasCollected) {
    std::string errors;
    eval("var called = 0; var tex = new middleware.Texture2D();"
         "tex.setTexParamCallback(function () { called++; });",
         &errors);
    // Taken before the variable is cleared, because the native object is found through its script
    // object.
    Texture2D* texture = retainedTexture("tex");
    ASSERT_NE(texture, nullptr);
    // Drops the script's only name for the texture; the retained reference keeps the native object
    // but not the script one.
    eval("tex = undefined", &errors);
    collect();
    ::testing::internal::CaptureStdout();
    texture->setTexParameters(linearClamp());
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(eval("called", &errors), "0");
    // The exact text shows that the callback did run natively and stopped at the missing script
    // object, so a count of 0 is not just a callback that was lost.
    EXPECT_EQ(output, "This object is released!\n");
    texture->release();
}

}  // namespace
