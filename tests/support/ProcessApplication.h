#pragma once

#include <gtest/gtest.h>

#include "platform/Application.h"

namespace kite {
namespace testing {

// An application for the whole test process, made before the first test: posted
// functions, timers and script events need one. Never destroyed, as the game's is not.
class ProcessApplication : public ::testing::Environment {
public:
    explicit ProcessApplication(const char* name) : _name(name) {}
    void SetUp() override {
        static Application* application = new Application(_name, 64, 64);
        (void)application;
    }

private:
    const char* _name;
};

}  // namespace testing
}  // namespace kite
