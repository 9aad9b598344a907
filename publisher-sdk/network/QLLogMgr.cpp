/*
 * Builds a record for an event and posts it to the log address made from the SDK configuration.
 * The plain and payment variants share the same base record and upload path.
 */
#include "publisher-sdk/network/QLLogMgr.h"

#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/device/QLDeviceInfo.h"
#include "publisher-sdk/device/QLSdkDevice.h"
#include "publisher-sdk/user/QLUserInfo.h"

namespace kite {
namespace sdk {

namespace {

// The user id and time are read when the event is logged, so an event logged before login carries
// whatever id is set then.
ValueMap eventRecord(const std::string& eventName) {
    return {{"deviceID", Value(QLSdkDevice::getDeviceId())},
            {"eventID", Value(eventName)},
            {"userID", Value(QLUserInfo::instance().userID)},
            {"ts", Value(QLDeviceInfo::currentTimeStr())}};
}

void upload(const ValueMap& record, QLNetTransporter::Success success, QLNetTransporter::Failure failure) {
    const QLSdkConfig& config = QLSdkConfig::instance();
    // "api/log/" is joined on directly, so urlDomain has to end with a slash.
    const std::string url = config.urlDomain + "api/log/" + config.appID + "/" + config.channelID;
    QLNetTransporter::postWithUrl(url, record, std::nullopt, std::move(success), std::move(failure));
}

}  // namespace

void QLLogMgr::logEvent(const std::string& eventName, QLNetTransporter::Success success,
                        QLNetTransporter::Failure failure) {
    upload(eventRecord(eventName), std::move(success), std::move(failure));
}

// For callers that do not care about the outcome: success and failure are both ignored.
void QLLogMgr::logEvent(const std::string& eventName) {
    logEvent(eventName, [](const Value&) {}, [](const host::UrlError*) {});
}

void QLLogMgr::logPayEvent(const std::string& eventName, const std::string& orderId, const std::string& info,
                           QLNetTransporter::Success success, QLNetTransporter::Failure failure) {
    // Starts from the common record and adds the order id and extra text.
    ValueMap record = eventRecord(eventName);
    record["orderId"] = Value(orderId);
    record["ext"] = Value(info);
    upload(record, std::move(success), std::move(failure));
}

}  // namespace sdk
}  // namespace kite
