/*
 * Runs a test inside a real engine: SetUp points file lookup at a new scratch folder and starts
 * the engine, the helpers write files and evaluate script, and TearDown stops the engine before
 * deleting the folder. A static pointer to the running fixture links the engine's register
 * callback back to the test object.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/files/FileUtils.h"
#include "scripting/jswrapper/SeApi.h"
#include "bindings/core/ModuleRegistration.h"
#include "bindings/core/ScriptLoader.h"
#include "tests/support/ScratchFolder.h"

// An engine started the way the game starts it: script key, loader, every binding module.
// Script files live in a fresh folder that is the resource root.
class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = kite::testing::makeScratchFolder("kite-startup");
        kite::FileUtils* files = kite::FileUtils::getInstance();
        files->setDefaultResourceRootPath(root + "/");
        files->setSearchPaths({});
        // FileUtils is shared by the tests in the process, so lookups remembered from an earlier
        // folder must go.
        files->purgeCachedEntries();
        startEngine();
    }

    void TearDown() override {
        se::ScriptEngine::getInstance()->cleanup();
        std::filesystem::remove_all(root);
    }

    // Runs before the binding modules, as the application's window-size callback does.
    virtual void beforeModules() {}

    // Registration and the key come before start(), and beforeModules is registered ahead of the
    // modules. The callback captures nothing and finds the fixture through current().
    void startEngine(const std::string& key = "") {
        current() = this;
        se::ScriptEngine::getInstance()->addRegisterCallback([](se::Object*) {
            current()->beforeModules();
            return true;
        });
        jsb_set_script_decrypt_key(key);
        jsb_init_file_operation_delegate();
        jsb_register_all_modules();
        ASSERT_TRUE(se::ScriptEngine::getInstance()->start());
    }

    void restartEngine(const std::string& key = "") {
        se::ScriptEngine::getInstance()->cleanup();
        kite::FileUtils::getInstance()->purgeCachedEntries();
        startEngine(key);
    }

    void writeFile(const std::string& relative, const std::string& contents) {
        const std::filesystem::path path = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the contents are on disk
        // before the purge; binary mode keeps enciphered bytes unchanged.
        std::ofstream(path, std::ios::binary) << contents;
        kite::FileUtils::getInstance()->purgeCachedEntries();
    }

    bool run(const std::string& code, se::Value* out = nullptr) {
        return se::ScriptEngine::getInstance()->evalString(code.c_str(), ssize_t(code.size()), out, "test.js");
    }

    // The value of a script expression as text ("undefined" when it failed).
    std::string eval(const std::string& expression) {
        se::Value out;
        // The parentheses make text such as {} parse as an object, not a block.
        if (!run("(" + expression + ")", &out)) return "<failed>";
        return out.toStringForce();
    }

    std::string stderrOf(const std::string& code) {
        ::testing::internal::CaptureStderr();
        // The result is ignored because callers pass scripts that are meant to fail.
        run(code);
        return ::testing::internal::GetCapturedStderr();
    }

    static se::Object* global() { return se::ScriptEngine::getInstance()->getGlobalObject(); }

    // Callers add the separating slash themselves.
    std::string root;

private:
    static StartupFixture*& current() {
        static StartupFixture* fixture = nullptr;
        return fixture;
    }
};
