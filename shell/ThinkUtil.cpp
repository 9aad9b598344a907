/*
 * Passes analytics calls from script to a client object and drops them while there is no client.
 * init obtains the client from the current package; the later operations fetch it through client()
 * and forward to it. Package and client live in two function-local statics, so the whole process
 * shares them. JSON arguments go through propertiesOf, and when that yields none the client still
 * receives the call, only without properties.
 */
#include "shell/ThinkUtil.h"

#include "host/runtime/ClassRegistry.h"
#include "shell/Helper.h"
#include "shell/analytics/RecordedAnalytics.h"

using kite::shell::AnalyticsClient;
using kite::shell::AnalyticsPackage;

namespace {

std::shared_ptr<AnalyticsPackage>& package() {
    // Built on first use, so the default package does not depend on the order in which static
    // objects of other files are initialized. The reference lets setPackage assign through it.
    static std::shared_ptr<AnalyticsPackage> current = std::make_shared<kite::shell::RecordedAnalytics>();
    return current;
}

std::shared_ptr<AnalyticsClient>& instance() {
    // Stays null until init gets a client, and that null is what turns the other operations into
    // no-ops.
    static std::shared_ptr<AnalyticsClient> started;
    return started;
}

}  // namespace

void ThinkUtil::registerClass() {
    // The methods are bound without adapters because they take plain strings and bools, none of
    // them optional. Each colon in a selector stands for one argument.
    kite::host::ClassRegistry::getInstance()
        .registerClass(kClassName)
        .addClassMethod("init:serverUrl:sCb:", &ThinkUtil::init)
        .addClassMethod("login:", &ThinkUtil::login)
        .addClassMethod("userSet:", &ThinkUtil::userSet)
        .addClassMethod("userSetOnce:", &ThinkUtil::userSetOnce)
        .addClassMethod("userAdd:", &ThinkUtil::userAdd)
        .addClassMethod("userUnset:", &ThinkUtil::userUnset)
        .addClassMethod("userDelete", &ThinkUtil::userDelete)
        .addClassMethod("userAppend:", &ThinkUtil::userAppend)
        .addClassMethod("enableAutoTrack", &ThinkUtil::enableAutoTrack)
        .addClassMethod("enableTracking:", &ThinkUtil::enableTracking)
        .addClassMethod("optOutTracking", &ThinkUtil::optOutTracking)
        .addClassMethod("optOutTrackingAndDeleteUser", &ThinkUtil::optOutTrackingAndDeleteUser)
        .addClassMethod("optInTracking", &ThinkUtil::optInTracking)
        .addClassMethod("enableTrackLog:", &ThinkUtil::enableTrackLog)
        .addClassMethod("setSuperProperties:", &ThinkUtil::setSuperProperties)
        .addClassMethod("unsetSuperProperty:", &ThinkUtil::unsetSuperProperty)
        .addClassMethod("cleanSuperProperties", &ThinkUtil::cleanSuperProperties)
        .addClassMethod("track:jsonStr:", &ThinkUtil::track);
}

void ThinkUtil::setPackage(std::shared_ptr<AnalyticsPackage> replacement) {
    package() = std::move(replacement);
    // The old client came from the former package; once it is dropped, the next init starts one
    // from the replacement.
    instance().reset();
}

void ThinkUtil::init(const std::string& appId, const std::string& serverUrl, const std::string& callback) {
    // A second init keeps the running client and ignores the new appId and serverUrl. When the
    // package returned no client, the next init tries again.
    if (instance() == nullptr && package() != nullptr) instance() = package()->startWithAppId(appId, serverUrl);
    // Script is called back whether or not a client was started by this call, and without an
    // argument, so it learns only that init has run.
    Helper::doCallback(callback, std::nullopt);
}

void ThinkUtil::login(const std::string& accountId) {
    if (AnalyticsClient* started = client()) started->login(accountId);
}

void ThinkUtil::userSet(const std::string& json) {
    if (AnalyticsClient* started = client()) started->userSet(propertiesOf(json));
}

void ThinkUtil::userSetOnce(const std::string& json) {
    if (AnalyticsClient* started = client()) started->userSetOnce(propertiesOf(json));
}

void ThinkUtil::userAdd(const std::string& json) {
    if (AnalyticsClient* started = client()) started->userAdd(propertiesOf(json));
}

void ThinkUtil::userUnset(const std::string& property) {
    if (AnalyticsClient* started = client()) started->userUnset(property);
}

void ThinkUtil::userDelete() {
    if (AnalyticsClient* started = client()) started->userDelete();
}

void ThinkUtil::userAppend(const std::string& json) {
    if (AnalyticsClient* started = client()) started->userAppend(propertiesOf(json));
}

void ThinkUtil::enableAutoTrack() {
    if (AnalyticsClient* started = client()) started->enableAutoTrack(kAllAutoTrackEvents);
}

void ThinkUtil::enableTracking(bool enabled) {
    // True sends 3 and false sends 0; opting out has its own status, 1.
    if (AnalyticsClient* started = client()) started->setTrackStatus(enabled ? kTrackingOn : kTrackingOff);
}

void ThinkUtil::optOutTracking() {
    if (AnalyticsClient* started = client()) started->setTrackStatus(kOptedOut);
}

void ThinkUtil::optOutTrackingAndDeleteUser() {
    if (AnalyticsClient* started = client()) {
        started->setTrackStatus(kOptedOut);
        started->userDelete();
    }
}

void ThinkUtil::optInTracking() {
    // The same status as enableTracking(true) sends; there is no separate value for opting in.
    if (AnalyticsClient* started = client()) started->setTrackStatus(kTrackingOn);
}

void ThinkUtil::enableTrackLog(bool) {
    // The level belongs to the package, not the client, yet it is set only once a client exists. A
    // call before init is not remembered for later.
    if (client() != nullptr) package()->setLogLevel(kTrackLogLevel);
}

void ThinkUtil::setSuperProperties(const std::string& json) {
    if (AnalyticsClient* started = client()) started->setSuperProperties(propertiesOf(json));
}

void ThinkUtil::unsetSuperProperty(const std::string& property) {
    if (AnalyticsClient* started = client()) started->unsetSuperProperty(property);
}

void ThinkUtil::cleanSuperProperties() {
    if (AnalyticsClient* started = client()) started->clearSuperProperties();
}

void ThinkUtil::track(const std::string& event, const std::string& json) {
    if (AnalyticsClient* started = client()) started->track(event, propertiesOf(json));
}

// The pointer is borrowed: instance() keeps the ownership and setPackage can release it, so
// callers fetch it anew for each operation and do not store it.
AnalyticsClient* ThinkUtil::client() { return instance().get(); }

AnalyticsClient::Properties ThinkUtil::propertiesOf(const std::string& json) {
    std::optional<kite::Value> parsed = Helper::jsonStrToDict(json);
    // {"level":3} gives a map with one entry and {} an empty map, while [3] or broken text gives
    // none.
    if (!parsed.has_value() || parsed->getType() != kite::Value::Type::MAP) return std::nullopt;
    return parsed->getMap();
}
