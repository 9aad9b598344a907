#pragma once

#include <cstdint>
#include <string>

#include "platform/Application.h"

// The game's application: its start-up prepares the script engine, registers the
// binding modules and runs the game's first two scripts.
class AppDelegate : public kite::Application {
public:
    static constexpr const char* kBuiltinScript = "jsb-adapter/jsb-builtin.js";
    static constexpr const char* kMainScript = "main.js";

    // The key the game's enciphered scripts are deciphered with, as the app is built
    // with it: empty unless a build (or the player's --script-key) sets another.
    static void setScriptKey(const std::string& key);
    static const std::string& getScriptKey();

    // The view size in device pixels.
    AppDelegate(int32_t width, int32_t height);
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void onPause() override;
    void onResume() override;

private:
    static bool runStartScript(const char* path);
    static void reportException(const char* location, const char* message, const char* stack);
};
