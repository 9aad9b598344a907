#pragma once

// What the binding suites share: one engine per suite over a headless GL context, script
// evaluated with its standard streams captured, and tables of cases (script, result,
// standard-error pattern).

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "host/gl/GLSurface.h"
#include "scripting/jswrapper/SeApi.h"

namespace kite {
namespace testing {

struct ScriptCase {
    const char* name;
    const char* script;
    const char* result;
    const char* stderrPattern;  // regular expression searched in standard error; "" for none written
};

// Never destroyed: tearing the context down at exit would unload the GL driver before the
// leak checker of sanitizer builds could tell its memory apart from ours.
inline GLSurface& headlessSurface() {
    static GLSurface* made = [] {
        GLSurface::Options options;
        options.width = 8;
        options.height = 8;
        return GLSurface::create(options).release();
    }();
    return *made;
}

// The script's result as text ("<exception>" when it threw); standard output (the
// device's start-up line, renderer warnings) into *output when asked for.
inline std::string evalCapturing(const std::string& code, const char* fileName, std::string* errors,
                                 std::string* output = nullptr) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    se::Value out;
    const bool ran = se::ScriptEngine::getInstance()->evalString(code.c_str(), -1, &out, fileName);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    if (output != nullptr) *output = printed;
    *errors = ::testing::internal::GetCapturedStderr();
    return ran ? out.toStringForce() : "<exception>";
}

template <size_t N>
void expectCases(const ScriptCase (&cases)[N], const char* fileName) {
    for (const ScriptCase& c : cases) {
        std::string errors;
        EXPECT_EQ(evalCapturing(c.script, fileName, &errors), c.result) << c.name;
        if (c.stderrPattern[0] == '\0') {
            EXPECT_EQ(errors, "") << c.name;
        } else {
            EXPECT_TRUE(std::regex_search(errors, std::regex(c.stderrPattern))) << c.name << "\nstderr: " << errors;
        }
    }
}

// Starts the engine with a fresh class registry and the given register callbacks, with
// the headless GL context current.
template <typename... Callbacks>
bool startEngineWith(Callbacks... callbacks) {
    if (!headlessSurface().makeCurrent()) return false;
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->addBeforeInitHook([] { se::ClassRegistry::createClassRegistry(); });
    engine->addAfterCleanupHook([] { se::ClassRegistry::destroyClassRegistry(); });
    (engine->addRegisterCallback(callbacks), ...);
    return engine->start();
}

}  // namespace testing
}  // namespace kite
