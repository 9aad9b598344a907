/*
 * Keeps the start state of the analytics client in memory and appends each reported call to a file
 * as one JSON line. A single mutex covers the state, the making of the device id and the file
 * writes. Reports do not depend on startWithAppKey having been called.
 */
#include "publisher-sdk/facade/QLAttributionClient.h"

#include <filesystem>
#include <fstream>

#include "foundation/Value.h"
#include "foundation/files/FileUtils.h"
#include "publisher-sdk/util/QLJson.h"
#include "host/app/SystemLog.h"
#include "host/device/UserDefaults.h"
#include "host/device/Uuid.h"

namespace kite {
namespace sdk {

QLAttributionClient& QLAttributionClient::getShared() {
    static QLAttributionClient client;
    return client;
}

void QLAttributionClient::setPrintLog(bool enabled) {
    std::lock_guard<std::mutex> lock(_mutex);
    _printLog = enabled;
}

// The key parameter is unnamed because it is neither stored nor logged. A second call simply
// replaces the channel.
void QLAttributionClient::startWithAppKey(const std::string&, const std::string& channelId) {
    bool printLog;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _started = true;
        _channelId = channelId;
        // The flag is copied under the lock so that logging can happen after its release.
        printLog = _printLog;
    }
    if (printLog) host::systemLog("attribution client started for channel %s", channelId.c_str());
}

bool QLAttributionClient::isStarted() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _started;
}

bool QLAttributionClient::isPrintingLog() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _printLog;
}

std::string QLAttributionClient::getChannelId() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _channelId;
}

void QLAttributionClient::setDeviceId(const std::string& deviceId) {
    std::lock_guard<std::mutex> lock(_mutex);
    _deviceId = deviceId;
}

std::string QLAttributionClient::getDeviceId() const {
    std::lock_guard<std::mutex> lock(_mutex);
    // An id given to setDeviceId wins but lives in memory only; setting an empty one brings back
    // the stored id.
    if (!_deviceId.empty()) return _deviceId;
    host::UserDefaults& defaults = host::UserDefaults::getStandard();
    const Value stored = defaults.getValue(kDeviceIdKey);
    if (stored.getType() == Value::Type::STRING && !stored.toString().empty()) return stored.toString();
    // The lock is still held, so two threads asking first at the same time get the same new id.
    const std::string made = host::Uuid::make();
    defaults.setValue(kDeviceIdKey, Value(made));
    return made;
}

void QLAttributionClient::setRegisterWithAccountID(const std::string& accountId) {
    record("setRegisterWithAccountID", {{"accountId", Value(accountId)}});
}

void QLAttributionClient::setLoginWithAccountID(const std::string& accountId) {
    record("setLoginWithAccountID", {{"accountId", Value(accountId)}});
}

void QLAttributionClient::setPayment(const std::string& transactionId, const std::string& currencyType,
                                     float currencyAmount) {
    // Widening the float keeps its rounding, so 9.99 is recorded as about 9.98999977.
    record("setPayment", {{"transactionId", Value(transactionId)},
                          {"currencyType", Value(currencyType)},
                          {"currencyAmount", Value(static_cast<double>(currencyAmount))}});
}

void QLAttributionClient::record(const char* call, ValueMap members) {
    members["call"] = Value(call);
    // Holding the lock across the write keeps lines from different threads whole. It is not
    // recursive, so callers must not already hold it.
    std::lock_guard<std::mutex> lock(_mutex);
    const std::string path = (std::filesystem::path(FileUtils::getInstance()->getWritablePath()) / kRecordFile).string();
    // The temporary stream closes at the end of this statement, so each line is flushed before the
    // lock is released.
    std::ofstream(path, std::ios::app) << QLJson::write(Value(std::move(members))) << '\n';
}

}  // namespace sdk
}  // namespace kite
