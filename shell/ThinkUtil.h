#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/analytics/AnalyticsClient.h"
#include "shell/analytics/AnalyticsPackage.h"

// The usage-analytics client as the game's scripts reach it through the reflection
// bridge. One client instance per process, started by the first init; until then every
// other operation does nothing.
class ThinkUtil {
public:
    static constexpr const char* kClassName = "ThinkUtil";
    static constexpr int32_t kAllAutoTrackEvents = 63;
    static constexpr int32_t kTrackingOff = 0;
    static constexpr int32_t kOptedOut = 1;
    static constexpr int32_t kTrackingOn = 3;
    static constexpr int32_t kTrackLogLevel = 4;

    static void registerClass();

    // The package the client comes from (the recording stand-in unless set); setting one
    // forgets the started instance.
    static void setPackage(std::shared_ptr<kite::shell::AnalyticsPackage> package);

    static void init(const std::string& appId, const std::string& serverUrl, const std::string& callback);
    static void login(const std::string& accountId);
    static void userSet(const std::string& json);
    static void userSetOnce(const std::string& json);
    static void userAdd(const std::string& json);
    static void userUnset(const std::string& property);
    static void userDelete();
    static void userAppend(const std::string& json);
    static void enableAutoTrack();
    static void enableTracking(bool enabled);
    static void optOutTracking();
    static void optOutTrackingAndDeleteUser();
    static void optInTracking();
    // The log level is the same either way: the client has no quieter one the shell uses.
    static void enableTrackLog(bool enabled);
    static void setSuperProperties(const std::string& json);
    static void unsetSuperProperty(const std::string& property);
    static void cleanSuperProperties();
    static void track(const std::string& event, const std::string& json);

private:
    static kite::shell::AnalyticsClient* client();
    static kite::shell::AnalyticsClient::Properties propertiesOf(const std::string& json);
};
