#pragma once

// The shell's classes as script reaches them: an engine with the reflection bridge, the
// classes registered, a fresh writable folder for the stand-ins' records, and the script
// functions that receive answers recording what they got in `answers`.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/core/JavaScriptObjCBridge.h"
#include "foundation/Value.h"
#include "foundation/files/FileUtils.h"
#include "publisher-sdk/util/QLJson.h"
#include "scripting/jswrapper/SeApi.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace testing {

inline bool startBridgeEngine() {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->addBeforeInitHook([] { se::ClassRegistry::createClassRegistry(); });
    engine->addAfterCleanupHook([] { se::ClassRegistry::destroyClassRegistry(); });
    engine->addRegisterCallback(register_javascript_objc_bridge);
    return engine->start();
}

// The script's result as text; "<exception>" when it threw.
inline std::string runScript(const std::string& code) {
    se::Value out;
    if (!se::ScriptEngine::getInstance()->evalString(code.c_str(), -1, &out, "shell.js")) return "<exception>";
    return out.toStringForce();
}

// `call(...)` is the bridge's callStaticMethod; `answer` collects the answers' JSON ("-"
// for none) in `answers`.
inline bool defineBridgeHelpers() {
    return runScript("var answers = []; var bridge = new JavaScriptObjCBridge();"
                     "function answer(data) { answers.push(arguments.length ? JSON.stringify(data) : '-'); }"
                     "function call() { return bridge.callStaticMethod.apply(bridge, arguments); } 'ready'") ==
           "ready";
}

// The lines of a JSON-lines file, parsed.
inline std::vector<ValueMap> jsonLines(const std::string& path) {
    std::vector<ValueMap> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        std::optional<Value> parsed = sdk::QLJson::parse(line);
        lines.push_back(parsed.has_value() && parsed->getType() == Value::Type::MAP ? parsed->getMap() : ValueMap{});
    }
    return lines;
}

class ShellScriptFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(startBridgeEngine()); }
    static void TearDownTestSuite() { se::ScriptEngine::getInstance()->cleanup(); }

    void SetUp() override {
        writable = makeScratchFolder("kite-shell") + "/";
        FileUtils::getInstance()->setWritablePath(writable);
        ASSERT_TRUE(defineBridgeHelpers());
    }
    void TearDown() override { std::filesystem::remove_all(writable); }

    static std::string run(const std::string& code) { return runScript(code); }
    std::vector<ValueMap> records(const std::string& fileName) const { return jsonLines(writable + fileName); }

    std::string writable;
};

}  // namespace testing
}  // namespace kite
