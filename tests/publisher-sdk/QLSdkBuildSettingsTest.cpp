/*
 * Checks how SDK settings and host device settings are taken from JSON files in the game folder. A
 * test writes a file into the fixture's scratch folder, lets the reader load it, then compares the
 * returned fields or the host singletons with what the text asked for. Where input is bad, stderr
 * is captured around the read, because the readers report a rejected value there and carry on with
 * the default.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "host/app/GameFolderSettings.h"
#include "host/device/HostDevice.h"
#include "host/device/TelephonyNetworkInfo.h"
#include "host/device/TrackingManager.h"
#include "host/store/ReviewController.h"
#include "publisher-sdk/config/QLSdkBuildSettings.h"
#include "tests/publisher-sdk/support/SdkScratch.h"

namespace kite {
namespace sdk {
namespace {

class QLSdkBuildSettingsTest : public testing::SdkScratch {
protected:
    // Returns the full path so that the call can be passed straight to a reader. The stream is a
    // temporary, so it is flushed and closed before the return, and an earlier file of the same
    // name is overwritten.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    // Counts newline characters, so a last line without one would not be counted.
    static size_t lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }
};

TEST_F(QLSdkBuildSettingsTest, ValuesOfTheFileReplaceTheDefaults) {
    const QLSdkBuildSettings settings = QLSdkBuildSettings::read(write(
        "publisher-sdk.json", "{\"dnsServer\": \"127.0.0.1:9\", \"dnsClientId\": 77, \"wanIpHost\": \"ip.kite.test\"}"));
    EXPECT_EQ(settings.dnsServer, "127.0.0.1:9");
    EXPECT_EQ(settings.dnsClientId, 77);
    EXPECT_EQ(settings.wanIpHost, "ip.kite.test");
    // The key is not in the file, so it must match a default-constructed object: one given value
    // does not disturb the others.
    EXPECT_EQ(settings.dnsDesKey, QLSdkBuildSettings().dnsDesKey);
}

TEST_F(QLSdkBuildSettingsTest, BadFilesAndValuesGiveOneLineAndTheDefault) {
    const QLSdkBuildSettings defaults;
    struct Case {
        const char* name;
        const char* text;
        const char* named;  // what the one line names; null: no line
    };
    // A game without the file takes every default without a word: most games have none.
    const Case cases[] = {
        {"missing", nullptr, nullptr},
        {"malformed", "{\"dnsServer\": ", "publisher-sdk.json"},
        {"not an object", "[1, 2]", "publisher-sdk.json"},
        {"wrong type", "{\"dnsDesKey\": 12345678}", "\"dnsDesKey\""},
        {"out of range", "{\"dnsClientId\": 99999999999}", "\"dnsClientId\""},
    };
    for (const Case& entry : cases) {
        // Each case starts without the previous one's file; otherwise a case with null text would
        // read leftovers. The result is ignored because there may be nothing to remove.
        std::remove((folder + "/publisher-sdk.json").c_str());
        if (entry.text != nullptr) write("publisher-sdk.json", entry.text);
        ::testing::internal::CaptureStderr();
        const QLSdkBuildSettings settings = QLSdkBuildSettings::read(folder + "/publisher-sdk.json");
        const std::string log = ::testing::internal::GetCapturedStderr();
        // Exactly one line is expected per bad file, so a reader that reported both the file and
        // each field would fail here.
        EXPECT_EQ(lines(log), entry.named != nullptr ? 1u : 0u) << entry.name << ": " << log;
        if (entry.named != nullptr) EXPECT_NE(log.find(entry.named), std::string::npos) << entry.name << ": " << log;
        EXPECT_EQ(settings.dnsDesKey, defaults.dnsDesKey) << entry.name;
        EXPECT_EQ(settings.dnsClientId, defaults.dnsClientId) << entry.name;
        EXPECT_EQ(settings.dnsServer, defaults.dnsServer) << entry.name;
    }
}

TEST_F(QLSdkBuildSettingsTest, TheGameFolderDescribesTheDevice) {
    write("host.json",
          "{\"tracking\": \"authorized\", \"idfa\": \"6D92078A-8246-4BA4-AE5B-76104861E7DC\","
          " \"carrier\": {\"mcc\": \"460\", \"mnc\": \"01\"}, \"deviceName\": \"Kite Phone\","
          " \"reviewPrompt\": false}");
    host::GameFolderSettings::apply(folder);
    EXPECT_EQ(host::HostDevice::getInstance().getName(), "Kite Phone");
    EXPECT_FALSE(host::ReviewController::getShared().isOffered());
    auto carriers = host::TelephonyNetworkInfo::getShared().getServiceSubscriberCellularProviders();
    // Must stop the test when the map is empty, since the next line dereferences begin().
    ASSERT_EQ(carriers.size(), 1u);
    EXPECT_EQ(carriers.begin()->second.mobileCountryCode, "460");

    // This second file leaves out the carrier and the review prompt. Applying it must therefore
    // undo what the first file set, not merge with it, while the two wrongly typed values are each
    // named in the log.
    write("host.json", "{\"tracking\": true, \"deviceName\": 3}");
    ::testing::internal::CaptureStderr();
    host::GameFolderSettings::apply(folder);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("\"tracking\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"deviceName\""), std::string::npos) << log;
    EXPECT_TRUE(host::TelephonyNetworkInfo::getShared().getServiceSubscriberCellularProviders().empty());
    EXPECT_TRUE(host::ReviewController::getShared().isOffered()) << "offered unless the folder says otherwise";
    // The tracking manager is shared by the whole process, so a state left here would reach later
    // tests.
    host::TrackingManager::getShared().configure(host::TrackingManager::Status::Denied, "");
}

}  // namespace
}  // namespace sdk
}  // namespace kite
