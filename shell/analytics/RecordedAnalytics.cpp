/*
 * Turns analytics calls into record lines: the methods wrap their arguments as values and hand
 * them to note, which adds the operation's name and appends the line. Calls that carry properties
 * pass through noteProperties first. No settings are kept between calls, so super properties
 * appear on their own line and are not merged into later track lines.
 */
#include "shell/analytics/RecordedAnalytics.h"

namespace kite {
namespace shell {

std::shared_ptr<AnalyticsClient> RecordedAnalytics::startWithAppId(const std::string& appId,
                                                                    const std::string& serverUrl) {
    note("start", {{"appId", Value(appId)}, {"serverUrl", Value(serverUrl)}});
    // The client is a new object of this same class with the same file name, so the starter and
    // its clients append to one file.
    return std::make_shared<RecordedAnalytics>();
}

void RecordedAnalytics::setLogLevel(int32_t level) { note("setLogLevel", {{"level", Value(level)}}); }

void RecordedAnalytics::login(const std::string& accountId) { note("login", {{"accountId", Value(accountId)}}); }

void RecordedAnalytics::userSet(const Properties& properties) { noteProperties("userSet", properties); }

void RecordedAnalytics::userSetOnce(const Properties& properties) { noteProperties("userSetOnce", properties); }

void RecordedAnalytics::userAdd(const Properties& properties) { noteProperties("userAdd", properties); }

void RecordedAnalytics::userUnset(const std::string& property) { note("userUnset", {{"property", Value(property)}}); }

void RecordedAnalytics::userDelete() { note("userDelete"); }

void RecordedAnalytics::userAppend(const Properties& properties) { noteProperties("userAppend", properties); }

void RecordedAnalytics::enableAutoTrack(int32_t eventTypes) {
    note("enableAutoTrack", {{"eventTypes", Value(eventTypes)}});
}

void RecordedAnalytics::setTrackStatus(int32_t status) { note("setTrackStatus", {{"status", Value(status)}}); }

void RecordedAnalytics::setSuperProperties(const Properties& properties) {
    noteProperties("setSuperProperties", properties);
}

void RecordedAnalytics::unsetSuperProperty(const std::string& property) {
    note("unsetSuperProperty", {{"property", Value(property)}});
}

void RecordedAnalytics::clearSuperProperties() { note("clearSuperProperties"); }

void RecordedAnalytics::track(const std::string& event, const Properties& properties) {
    // The event name sits beside the properties, not among them, so a property called "event"
    // cannot replace it.
    noteProperties("track", properties, {{"event", Value(event)}});
}

void RecordedAnalytics::note(const char* op, ValueMap values) const {
    // Set last, so it wins over a value passed in under "op".
    values["op"] = Value(op);
    _record.append(values);
}

// No properties leave the member out.
void RecordedAnalytics::noteProperties(const char* op, const Properties& properties, ValueMap values) const {
    // A map that is present but empty still adds the member, which keeps it apart from text that
    // was not JSON.
    if (properties.has_value()) values["properties"] = Value(*properties);
    note(op, std::move(values));
}

}  // namespace shell
}  // namespace kite
