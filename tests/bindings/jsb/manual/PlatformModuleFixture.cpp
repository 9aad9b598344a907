/*
 * Starts the script engine with the modules these tests need, and runs snippets of script in it.
 * Each test gets its own engine, since set-up starts one and tear-down cleans it up, so script
 * globals do not carry over from test to test. eval and stderrOf both go through run.
 */
#include "tests/bindings/jsb/manual/PlatformModuleFixture.h"

#include "bindings/core/GlobalFunctions.h"
#include "bindings/core/JavaScriptObjCBridge.h"
#include "bindings/jsb/manual/PlatformBindings.h"

void PlatformModuleFixture::startEngine() {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->addBeforeInitHook([] { se::ClassRegistry::createClassRegistry(); });
    engine->addAfterCleanupHook([] { se::ClassRegistry::destroyClassRegistry(); });
    engine->addRegisterCallback(jsb_register_global_variables);
    engine->addRegisterCallback(register_platform_bindings);
    engine->addRegisterCallback(register_javascript_objc_bridge);
    ASSERT_TRUE(engine->start());
}

void PlatformModuleFixture::restartEngine() {
    // The old engine is cleaned up before startEngine adds the hooks and callbacks again.
    se::ScriptEngine::getInstance()->cleanup();
    startEngine();
}

bool PlatformModuleFixture::run(const std::string& code, se::Value* out) {
    return se::ScriptEngine::getInstance()->evalString(code.c_str(), static_cast<ssize_t>(code.size()), out,
                                                       "test.js");
}

std::string PlatformModuleFixture::eval(const std::string& expression) {
    se::Value out;
    // The parentheses make text such as {a: 1} parse as an object, not as a block.
    if (!run("(" + expression + ")", &out)) return "<failed>";
    return out.toStringForce();
}

std::string PlatformModuleFixture::stderrOf(const std::string& code) {
    ::testing::internal::CaptureStderr();
    run(code);
    return ::testing::internal::GetCapturedStderr();
}
