#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/device/SystemClock.h"
#include "host/device/UserDefaults.h"
#include "host/security/Keychain.h"

namespace kite {
namespace testing {

// A fresh installation for each test: user defaults and keychain in a scratch folder
// under TMPDIR, and the clock back to real time.
class SdkScratch : public ::testing::Test {
protected:
    void SetUp() override {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary != nullptr && *temporary ? temporary : "/tmp") + "/kite-sdk-XXXXXX";
        folder = mkdtemp(pattern.data());
        startProcess();
    }

    void TearDown() override {
        host::UserDefaults::getStandard().setStoragePath("");
        host::UserDefaults::getStandard().forgetValues();
        host::Keychain::getDefault().setFolder("");
        host::SystemClock::reset();
        std::filesystem::remove_all(folder);
    }

    // What a new launch of the application reads: the stored files only.
    void startProcess() {
        host::UserDefaults& defaults = host::UserDefaults::getStandard();
        defaults.setStoragePath("");
        defaults.forgetValues();
        defaults.setStoragePath(folder + "/UserDefaults.plist");
        host::Keychain::getDefault().setFolder(folder);
    }

    std::string folder;
};

}  // namespace testing
}  // namespace kite
