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

class ShellScriptFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        se::ScriptEngine* engine = se::ScriptEngine::getInstance();
        engine->addBeforeInitHook([] { se::ClassRegistry::createClassRegistry(); });
        engine->addAfterCleanupHook([] { se::ClassRegistry::destroyClassRegistry(); });
        engine->addRegisterCallback(register_javascript_objc_bridge);
        ASSERT_TRUE(engine->start());
    }
    static void TearDownTestSuite() { se::ScriptEngine::getInstance()->cleanup(); }

    void SetUp() override {
        writable = makeScratchFolder("kite-shell") + "/";
        FileUtils::getInstance()->setWritablePath(writable);
        ASSERT_EQ(run("var answers = []; var bridge = new JavaScriptObjCBridge();"
                      "function answer(data) { answers.push(arguments.length ? JSON.stringify(data) : '-'); }"
                      "function call() { return bridge.callStaticMethod.apply(bridge, arguments); } 'ready'"),
                  "ready");
    }
    void TearDown() override { std::filesystem::remove_all(writable); }

    // The script's result as text; "<exception>" when it threw.
    static std::string run(const std::string& code) {
        se::Value out;
        if (!se::ScriptEngine::getInstance()->evalString(code.c_str(), -1, &out, "shell.js")) return "<exception>";
        return out.toStringForce();
    }

    // The lines of a record file of the writable folder, parsed.
    std::vector<ValueMap> records(const std::string& fileName) const {
        std::vector<ValueMap> lines;
        std::ifstream file(writable + fileName);
        for (std::string line; std::getline(file, line);) {
            std::optional<Value> parsed = sdk::QLJson::parse(line);
            lines.push_back(parsed.has_value() && parsed->getType() == Value::Type::MAP ? parsed->getMap() : ValueMap{});
        }
        return lines;
    }

    std::string writable;
};

}  // namespace testing
}  // namespace kite
