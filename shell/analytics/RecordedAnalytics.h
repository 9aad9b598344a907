#pragma once

#include <memory>
#include <string>

#include "shell/analytics/AnalyticsClient.h"
#include "shell/analytics/AnalyticsPackage.h"
#include "shell/services/JsonLinesRecord.h"

namespace kite {
namespace shell {

// Stands in for the outside usage-analytics package: every operation becomes one line of
// "analytics.jsonl" in the writable folder, {"op": name, ...its values}, so a game's
// analytics can be checked without the package or its servers.
class RecordedAnalytics : public AnalyticsPackage, public AnalyticsClient {
public:
    static constexpr const char* kRecordFile = "analytics.jsonl";

    RecordedAnalytics() : _record(kRecordFile) {}

    std::shared_ptr<AnalyticsClient> startWithAppId(const std::string& appId, const std::string& serverUrl) override;
    void setLogLevel(int32_t level) override;

    void login(const std::string& accountId) override;
    void userSet(const Properties& properties) override;
    void userSetOnce(const Properties& properties) override;
    void userAdd(const Properties& properties) override;
    void userUnset(const std::string& property) override;
    void userDelete() override;
    void userAppend(const Properties& properties) override;
    void enableAutoTrack(int32_t eventTypes) override;
    void setTrackStatus(int32_t status) override;
    void setSuperProperties(const Properties& properties) override;
    void unsetSuperProperty(const std::string& property) override;
    void clearSuperProperties() override;
    void track(const std::string& event, const Properties& properties) override;

private:
    void note(const char* op, ValueMap values = {}) const;
    void noteProperties(const char* op, const Properties& properties, ValueMap values = {}) const;

    JsonLinesRecord _record;
};

}  // namespace shell
}  // namespace kite
