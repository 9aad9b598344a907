#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kite {
namespace sdk {

// Facts about the device that the SDK's requests and reports carry, and its small
// keychain store. Texts; the empty string where the Part of a fact is unknown.
class QLDeviceInfo {
public:
    static constexpr const char* kBaseUuidItem = "QLBaseUUID";
    // Bounds of the two calls that wait: consent off the main thread, the WAN-IP lookup.
    static constexpr double kConsentWaitSeconds = 5.0;
    static constexpr double kWanIpTimeoutSeconds = 2.0;
    // The address service answers one short line of JSON.
    static constexpr uint64_t kMaxWanIpAnswerBytes = 64 * 1024;

    static std::string uuid();
    // Never waits on the main thread; elsewhere at most kConsentWaitSeconds for the answer.
    static std::string idfa();
    static std::string idfaWithNotDefault();
    static std::string currentTimeStr();
    static std::string timestampStr();
    static std::string timeZoneStr();
    static std::string os_and_version();
    static std::string systemVersion();
    static std::string model();
    static std::string iphoneName();
    static std::string dpi();
    static std::string languageStr();
    static std::string locate();
    static std::string getNetconnType();
    static void startListenNet();
    static std::string WANIPAdress();
    static std::string imsi();
    static std::string getDiskSize();
    static std::string getRAM();
    // None on this host: the file it reads exists on the device only.
    static std::optional<std::string> getSystemUpdateTime();
    static std::string bootTime();
    static bool isUseHTTPSProxy();
    static bool iPhoneIsBangs();
    static std::string currentWaid();

    // The keychain store: generic-password items whose service and account are the name.
    static void save(const std::string& name, const std::string& data);
    static std::optional<std::string> loadCustomData(const std::string& name);
    static std::optional<std::string> cacheValueWithKey(const std::string& name) { return loadCustomData(name); }
    static void saveValue(const std::string& value, const std::string& name) { save(name, value); }
    static void deleteValueFrom(const std::string& name);

    // The "cip" of a WAN-IP lookup answer ("var returnCitySN = {...};"), or "".
    static std::string parseWanIpAnswer(const std::string& answer);
};

}  // namespace sdk
}  // namespace kite
