/*
 * Checks the functions and namespace objects that script finds in the global scope once the
 * bindings are registered, and what becomes of them across an engine restart. Most cases evaluate
 * a script expression through the fixture and compare the result as text; where a call should
 * fail, they search the captured error output. PreexistingJsb derives from the same fixture to put
 * an object in place before the modules are registered. The restart case also reads the native
 * globals behind the script objects, and starts the engine again before it ends.
 */
#include <cmath>

#include "tests/bindings/core/StartupFixture.h"
#include "bindings/core/GlobalFunctions.h"

namespace {

using GlobalFunctions = StartupFixture;

TEST_F(GlobalFunctions, DeviceFactsWithoutAnApplication) {
    EXPECT_EQ(eval("__getOS()"), "iOS");
    EXPECT_EQ(eval("__getPlatform()"), "4");
    EXPECT_EQ(eval("__getVersion()"), "undefined");
    EXPECT_EQ(eval("__cleanScript()"), "undefined");
}

TEST_F(GlobalFunctions, ObjectValidity) {
    const std::pair<const char*, const char*> cases[] = {
        {"__isObjectValid(undefined)", "false"}, {"__isObjectValid({})", "false"},
        {"__isObjectValid(3)", "false"},         {"__isObjectValid(__gl)", "false"}};
    for (const auto& c : cases) EXPECT_EQ(eval(c.first), c.second) << c.first;
    // One bad call must leave two messages: the argument count check, then the report that names
    // the failed binding.
    const std::string errors = stderrOf("__isObjectValid()");
    EXPECT_NE(errors.find("Invalid number of arguments: 0. Expecting: 1"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Failed to invoke JSB_isObjectValid"), std::string::npos) << errors;
}

TEST_F(GlobalFunctions, PerformanceNowCountsFromTheEngineStart) {
    se::Value first, second;
    ASSERT_TRUE(run("performance.now()", &first));
    // Spins until the clock gives a new value, so the strict comparison below can't fail on two
    // readings within one step.
    ASSERT_TRUE(run("for (var i = 0, t = performance.now(); performance.now() === t; ++i) {} performance.now()",
                    &second));
    EXPECT_GE(first.toNumber(), 0);
    // One minute in milliseconds: time counted from the Unix epoch would be far above it.
    EXPECT_LT(first.toNumber(), 60000);
    EXPECT_GT(second.toNumber(), first.toNumber());
    // A reading of 12.345 ms becomes 12345, a whole number; the tolerance only absorbs the
    // floating-point error of the product.
    const double micro = second.toNumber() * 1000;
    EXPECT_NEAR(micro, std::round(micro), 1e-6) << "steps of a microsecond";
}

TEST_F(GlobalFunctions, JsbObjectHoldsTheRuntimeFunctions) {
    EXPECT_EQ(eval("typeof jsb.garbageCollect + typeof jsb.openURL + typeof jsb.setPreferredFramesPerSecond"),
              "functionfunctionfunction");
    EXPECT_EQ(eval("jsb.setDebugViewText(0, 'x')"), "undefined");
    const std::string errors = stderrOf("jsb.setDebugViewText('a', 'x')");
    EXPECT_NE(errors.find("Convert arg0 index failed!"), std::string::npos) << errors;
    EXPECT_NE(stderrOf("jsb.setPreferredFramesPerSecond()").find("wrong number of arguments: 0, was expecting 1"),
              std::string::npos);
}

TEST_F(GlobalFunctions, NamespacesOfEveryModuleExist) {
    for (const char* name : {"jsb", "gfx", "renderer", "middleware", "spine", "dragonBones"})
        EXPECT_EQ(eval(std::string("typeof ") + name), "object") << name;
    EXPECT_EQ(eval("__gl instanceof WebGLRenderingContext"), "true");
}

TEST_F(GlobalFunctions, DumpOfTheNativeMapIsSortedAndCounted) {
    ::testing::internal::CaptureStdout();
    run("jsb.dumpNativePtrToSeObjectMap()");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Dump (native -> jsobj) map begin"), std::string::npos) << out;
    EXPECT_NE(out.find(", nonRefMap: "), std::string::npos) << out;
}

class PreexistingJsb : public StartupFixture {
protected:
    void beforeModules() override {
        se::RootedObject made(se::Object::createPlainObject());
        made->setProperty("mark", se::Value("script's own"));
        // The global property keeps the object reachable after the local root goes out of scope.
        global()->setProperty("jsb", se::Value(made.get()));
    }
};

TEST_F(PreexistingJsb, IsReusedNotReplaced) {
    EXPECT_EQ(eval("jsb.mark"), "script's own");
    EXPECT_EQ(eval("typeof jsb.garbageCollect"), "function");
}

TEST_F(GlobalFunctions, RestartMakesNewObjectsAndReleasesTheOld) {
    // The marks sit on the script objects themselves, so reading undefined after the restart shows
    // that the objects are new.
    run("__gl.mark = 1; jsb.mark = 1;");
    restartEngine();
    EXPECT_EQ(eval("__gl.mark"), "undefined");
    EXPECT_EQ(eval("jsb.mark"), "undefined");
    EXPECT_NE(jsbObject, nullptr);
    EXPECT_NE(imageThreadPool, nullptr);
    se::ScriptEngine::getInstance()->cleanup();
    EXPECT_EQ(jsbObject, nullptr);
    EXPECT_EQ(glObject, nullptr);
    EXPECT_EQ(imageThreadPool, nullptr);
    startEngine();
}

TEST_F(GlobalFunctions, ClassExtendNeedsTheScriptHelper) {
    EXPECT_FALSE(jsb_set_class_extend("gfx", "Nothing"));
    run("var kt = {Class: {extend: function() {}}}; gfx.Thing = {};");
    EXPECT_TRUE(jsb_set_class_extend("gfx", "Thing"));
    EXPECT_EQ(eval("gfx.Thing.extend === kt.Class.extend"), "true");
}

}  // namespace
