/*
 * Checks the facts about the device that the SDK reports, from time zone and carrier to stored and
 * advertising identifiers. The tests set values on shared host objects, such as the screen or the
 * reachability monitor, and read the matching answer from QLDeviceInfo. Those objects outlive a
 * test, so tests that change them set them again at the end. Calls that may wait for an answer are
 * made on another thread, or timed on the main one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <future>

#include "host/device/HostDevice.h"
#include "host/device/ReachabilityMonitor.h"
#include "host/device/Screen.h"
#include "host/device/TelephonyNetworkInfo.h"
#include "host/device/TrackingManager.h"
#include "publisher-sdk/device/QLDeviceInfo.h"
#include "publisher-sdk/device/QLSdkDevice.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "tests/publisher-sdk/support/SdkScratch.h"

namespace kite {
namespace sdk {
namespace {

class QLDeviceInfoTest : public testing::SdkScratch {};

// Sets TZ for the life of the object and puts the old value back at the end. The environment
// belongs to the whole process, so two of these must not overlap on different threads, and nested
// ones must end in reverse order.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        const char* previous = std::getenv("TZ");
        _previous = previous != nullptr ? previous : "";
        // An unset TZ and an empty one are different states, so the flag records which it was and
        // the destructor can unset the variable again.
        _hadPrevious = previous != nullptr;
        setenv("TZ", zone, 1);
        // The C library keeps the zone it last read, so it has to be told to read TZ again after
        // each change.
        tzset();
    }
    ~TimeZone() {
        if (_hadPrevious) setenv("TZ", _previous.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string _previous;
    bool _hadPrevious = false;
};

TEST_F(QLDeviceInfoTest, TimeZoneGivesWholeHoursTruncatedTowardZero) {
    // POSIX zone strings count hours behind UTC as positive, so "<+08>-8" is eight hours ahead.
    // "<-0330>3:30" is three and a half hours behind and gives "-3"; rounding down would give
    // "-4".
    const std::pair<const char*, const char*> cases[] = {
        {"<+08>-8", "+8"}, {"UTC0", "+0"}, {"<-0330>3:30", "-3"}, {"<-05>5", "-5"}};
    for (const auto& entry : cases) {
        TimeZone zone(entry.first);
        EXPECT_EQ(QLDeviceInfo::timeZoneStr(), entry.second) << entry.first;
    }
}

TEST_F(QLDeviceInfoTest, ImsiWithAndWithoutSim) {
    host::TelephonyNetworkInfo& telephony = host::TelephonyNetworkInfo::getShared();
    telephony.setCarrier(std::nullopt);
    EXPECT_EQ(QLDeviceInfo::imsi(), "000000000000000");
    // The two carrier codes are joined and filled with zeros to 15 digits: "460" and "01" give
    // "460010000000000". No carrier and empty codes both end up as 15 zeros.
    telephony.setCarrier(host::TelephonyNetworkInfo::Carrier{"460", "01"});
    EXPECT_EQ(QLDeviceInfo::imsi(), "460010000000000");
    telephony.setCarrier(host::TelephonyNetworkInfo::Carrier{"", ""});
    EXPECT_EQ(QLDeviceInfo::imsi(), "000000000000000");
    telephony.setCarrier(std::nullopt);
}

TEST_F(QLDeviceInfoTest, DpiIsThePixelSizeOfTheScreen) {
    host::Screen& screen = host::Screen::getMain();
    const host::Rect bounds = screen.getBounds();
    const double scale = screen.getScale();
    // The answer is points times scale: 375 x 3 = 1125 and 812 x 3 = 2436.
    screen.setSize(host::Size{375, 812});
    screen.setScale(3);
    EXPECT_EQ(QLDeviceInfo::dpi(), "1125*2436");
    screen.setSize(bounds.size);
    screen.setScale(scale);
}

TEST_F(QLDeviceInfoTest, NetworkTypeFollowsTheMonitor) {
    host::ReachabilityMonitor& monitor = host::ReachabilityMonitor::getShared();
    // The monitor is shared and may still be running, so it is stopped first. Setting a start
    // status does not change the answer by itself; that takes startListenNet.
    monitor.stopMonitoring();
    monitor.setStartStatus(host::ReachabilityMonitor::Status::ReachableViaWiFi);
    EXPECT_EQ(QLDeviceInfo::getNetconnType(), "Unknow");
    QLDeviceInfo::startListenNet();
    EXPECT_EQ(QLDeviceInfo::getNetconnType(), "WiFi");
    const std::pair<const char*, const char*> changes[] = {{"wwan", "WWAN"}, {"none", "NotReachable"}, {"wifi", "WiFi"}};
    for (const auto& change : changes) {
        // The result of statusFromName is dereferenced, so the table may hold only names that it
        // knows.
        monitor.changeStatus(*host::ReachabilityMonitor::statusFromName(change.first));
        EXPECT_EQ(QLDeviceInfo::getNetconnType(), change.second);
    }
    monitor.stopMonitoring();
    monitor.setStartStatus(std::nullopt);
}

TEST_F(QLDeviceInfoTest, UuidIsKeptUntilItsItemIsDeleted) {
    const std::string first = QLDeviceInfo::uuid();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(QLDeviceInfo::uuid(), first);
    startProcess();
    EXPECT_EQ(QLDeviceInfo::uuid(), first);
    QLDeviceInfo::deleteValueFrom(QLDeviceInfo::kBaseUuidItem);
    const std::string second = QLDeviceInfo::uuid();
    EXPECT_NE(second, first);
    // With type 0 the device id is the stored uuid, so it must follow the new value and not the
    // deleted one.
    QLSdkConfig::instance().deviceIdType = 0;
    EXPECT_EQ(QLSdkDevice::getDeviceId(), second);
}

TEST_F(QLDeviceInfoTest, KeychainFileIsForTheUserOnly) {
    QLDeviceInfo::save("item", "value");
    struct stat info {};
    ASSERT_EQ(stat((folder + "/keychain.json").c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
    // the owner, nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(QLDeviceInfo::loadCustomData("item"), "value");
    EXPECT_FALSE(QLDeviceInfo::loadCustomData("other"));
}

TEST_F(QLDeviceInfoTest, AdvertisingIdentifierNeedsConsent) {
    host::TrackingManager& tracking = host::TrackingManager::getShared();
    const std::string identifier = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
    tracking.configure(host::TrackingManager::Status::Authorized, identifier);
    // Off the main thread the answer is waited for.
    EXPECT_EQ(std::async(std::launch::async, [] { return QLDeviceInfo::idfa(); }).get(), identifier);
    // Without consent idfa gives the zero identifier although a real one is configured, while
    // idfaWithNotDefault gives an empty string.
    tracking.configure(host::TrackingManager::Status::Denied, identifier);
    EXPECT_EQ(std::async(std::launch::async, [] { return QLDeviceInfo::idfa(); }).get(), host::TrackingManager::kZeroIdentifier);
    EXPECT_EQ(QLDeviceInfo::idfaWithNotDefault(), "");
    tracking.configure(host::TrackingManager::Status::Denied, "");
}

TEST_F(QLDeviceInfoTest, AdvertisingIdentifierNeverWaitsOnTheMainThread) {
    host::TrackingManager::getShared().configure(host::TrackingManager::Status::Authorized, "6D92078A-8246-4BA4-AE5B-76104861E7DC");
    const auto started = std::chrono::steady_clock::now();
    // Only the time taken matters here, so the result is not looked at.
    QLDeviceInfo::idfa();
    // The off-main wait is five seconds; the main thread must come back well before.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    host::TrackingManager::getShared().configure(host::TrackingManager::Status::Denied, "");
}

TEST_F(QLDeviceInfoTest, WanIpAnswerIsReadOnlyInItsOwnFormat) {
    // The script assignment in front is required: the same object without it gives an empty
    // string, and so does the assignment with nothing, or only a semicolon, behind it.
    EXPECT_EQ(QLDeviceInfo::parseWanIpAnswer("var returnCitySN = {\"cip\": \"203.0.113.7\", \"cname\": \"x\"};"), "203.0.113.7");
    EXPECT_EQ(QLDeviceInfo::parseWanIpAnswer("{\"cip\": \"203.0.113.7\"}"), "");
    EXPECT_EQ(QLDeviceInfo::parseWanIpAnswer("var returnCitySN = ;"), "");
    EXPECT_EQ(QLDeviceInfo::parseWanIpAnswer("var returnCitySN = "), "");
    // Without a lookup host there is nothing to ask.
    EXPECT_EQ(QLDeviceInfo::WANIPAdress(), "");
}

TEST_F(QLDeviceInfoTest, FactsOfTheMachine) {
    EXPECT_EQ(QLDeviceInfo::os_and_version(), "iOS " + host::HostDevice::getInstance().getSystemVersion());
    EXPECT_NE(QLDeviceInfo::getDiskSize(), "-1");
    EXPECT_NE(QLDeviceInfo::getRAM(), "0");
    EXPECT_FALSE(QLDeviceInfo::getSystemUpdateTime());
    const std::string waid = QLDeviceInfo::currentWaid();
    // The parts are "01", a dash, 32 characters, one more separator and 32 characters, 68 in all.
    EXPECT_EQ(waid.size(), 2u + 1 + 32 + 1 + 32);
    EXPECT_EQ(waid.substr(0, 3), "01-");
    EXPECT_EQ(QLDeviceInfo::currentTimeStr().size(), 10u);
}

}  // namespace
}  // namespace sdk
}  // namespace kite
