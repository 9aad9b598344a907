#pragma once

#include <cstdint>

#include "platform/Application.h"

// The game's application: its start-up prepares the script engine, registers the
// binding modules and runs the game's first two scripts.
class AppDelegate : public kite::Application {
public:
    static constexpr const char* kBuiltinScript = "jsb-adapter/jsb-builtin.js";
    static constexpr const char* kMainScript = "main.js";

    // The view size in device pixels.
    AppDelegate(int32_t width, int32_t height);
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void onPause() override;
    void onResume() override;
};
