#pragma once

#include <string>

#include <gtest/gtest.h>

#include "scripting/jswrapper/SeApi.h"

// A started engine with the modules of this suite: the global variables (for `jsb`),
// font loading and the reflection bridge, registered as the game registers them.
class PlatformModuleFixture : public ::testing::Test {
protected:
    void SetUp() override { startEngine(); }
    void TearDown() override { se::ScriptEngine::getInstance()->cleanup(); }

    static void startEngine();
    static void restartEngine();

    static bool run(const std::string& code, se::Value* out = nullptr);
    // The value of a script expression as text ("<failed>" when it threw).
    static std::string eval(const std::string& expression);
    static std::string stderrOf(const std::string& code);
};
