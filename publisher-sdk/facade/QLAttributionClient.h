#pragma once

#include <mutex>
#include <string>

#include "foundation/Value.h"

namespace kite {
namespace sdk {

// Stands in for the outside attribution-analytics client: it remembers how it was started
// and keeps a device id of its own in the user defaults. Its key is never logged.
class QLAttributionClient {
public:
    static constexpr const char* kDeviceIdKey = "QLAttributionDeviceId";
    static constexpr const char* kDefaultChannel = "_default_";

    static QLAttributionClient& getShared();

    void setPrintLog(bool enabled);
    void startWithAppKey(const std::string& appKey, const std::string& channelId);
    bool isStarted() const;
    bool isPrintingLog() const;
    std::string getChannelId() const;
    // The device's own when one is set, else made once, then the same for every launch.
    std::string getDeviceId() const;
    // The device's id as the outside client reports it; empty for one of our own.
    void setDeviceId(const std::string& deviceId);

    // Reports of the analytics service, recorded as JSON lines in the writable folder.
    void setRegisterWithAccountID(const std::string& accountId);
    void setLoginWithAccountID(const std::string& accountId);
    void setPayment(const std::string& transactionId, const std::string& currencyType, float currencyAmount);
    static constexpr const char* kRecordFile = "attribution-calls.jsonl";

private:
    QLAttributionClient() = default;
    void record(const char* call, ValueMap members);

    mutable std::mutex _mutex;
    bool _started = false;
    bool _printLog = false;
    std::string _channelId;
    std::string _deviceId;
};

}  // namespace sdk
}  // namespace kite
