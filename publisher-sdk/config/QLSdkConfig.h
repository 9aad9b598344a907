#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace kite {
namespace sdk {

// The SDK's settings, one object per process: filled from the game's parameters and the
// server's configuration answer. `dnsEnable` and `uuidForTest` live in the user defaults.
class QLSdkConfig {
public:
    static constexpr const char* kDnsEnableKey = "DnsServerEnable";
    static constexpr const char* kTestUuidKey = "testUUIDStr";
    static constexpr const char* kSdkVersion = "3.7.0.i";

    static QLSdkConfig& instance();

    void initData();

    std::string channelID;
    std::string appID;
    // The signing key of the SDK's requests; never logged.
    std::string appKey;
    std::string reYunKey;
    std::string urlDomain;
    std::string dnsDomain;
    bool reYunEnabled = false;
    std::string wxAppId;
    std::string universalLink;
    std::string TYRZSDKAPPID;
    std::string TYRZSDKAPPKEY;
    std::string TYRZSDKAPPSECRET;
    bool quickEnable = true;
    bool oneKeyEnable = false;
    int64_t deviceIdType = 0;
    int64_t adGameId = 0;

    // Always the SDK's own version; a value set is kept and not returned.
    std::string getSdkVersion() const { return kSdkVersion; }
    void setSdkVersion(const std::string& version) { _sdkVersion = version; }

    std::string getPrivacyPolicy() const;
    std::string getUserPolicy() const;
    std::string getAccountCancel() const;

    // The web user agent. Any thread: the request queue reads it while the main thread
    // learns it from the web view.
    std::string getUa() const;
    void setUa(const std::string& agent);

    // Any thread: the request queue reads it and transport errors set it.
    bool getDnsEnable() const;
    void setDnsEnable(bool enabled);

    std::string getUuidForTest() const;
    void changeUUID();

private:
    QLSdkConfig() = default;

    std::string _sdkVersion;
    mutable std::mutex _uaMutex;
    std::string _ua;
};

}  // namespace sdk
}  // namespace kite
