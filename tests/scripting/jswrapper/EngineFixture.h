#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "scripting/jswrapper/SeApi.h"

// A started engine per test. Modules registered through registerModule run in start,
// like the game's binding modules; output can be captured around script runs.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override { startEngine(); }
    void TearDown() override { se::ScriptEngine::getInstance()->cleanup(); }

    // What the test's own module registers; runs in every start.
    virtual void registerModule(se::Object* global) {}

    void startEngine() {
        current() = this;
        se::ScriptEngine* engine = se::ScriptEngine::getInstance();
        // What module registration installs around every machine.
        engine->addBeforeInitHook([] { se::ClassRegistry::createClassRegistry(); });
        engine->addAfterCleanupHook([] { se::ClassRegistry::destroyClassRegistry(); });
        engine->addRegisterCallback([](se::Object* global) {
            current()->registerModule(global);
            return true;
        });
        ASSERT_TRUE(engine->start());
    }

    bool run(const std::string& code, se::Value* out = nullptr, const char* fileName = "test.js") {
        return se::ScriptEngine::getInstance()->evalString(code.c_str(), static_cast<ssize_t>(code.size()), out,
                                                           fileName);
    }

    // Runs the code and returns what it wrote to standard output.
    std::string stdoutOf(const std::string& code) {
        ::testing::internal::CaptureStdout();
        run(code);
        return ::testing::internal::GetCapturedStdout();
    }

    std::string stderrOf(const std::string& code) {
        ::testing::internal::CaptureStderr();
        run(code);
        return ::testing::internal::GetCapturedStderr();
    }

    double number(const std::string& expression) {
        se::Value out;
        EXPECT_TRUE(run(expression, &out)) << expression;
        EXPECT_TRUE(out.isNumber()) << expression;
        return out.toNumber();
    }

    static se::Object* global() { return se::ScriptEngine::getInstance()->getGlobalObject(); }

private:
    static EngineFixture*& current() {
        static EngineFixture* fixture = nullptr;
        return fixture;
    }
};
