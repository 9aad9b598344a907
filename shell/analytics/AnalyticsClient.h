#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Value.h"

namespace kite {
namespace shell {

// One started instance of the usage-analytics client, as the shell drives it. Properties
// that are none were given as a text that is not JSON.
class AnalyticsClient {
public:
    using Properties = std::optional<ValueMap>;

    virtual ~AnalyticsClient() = default;

    virtual void login(const std::string& accountId) = 0;
    virtual void userSet(const Properties& properties) = 0;
    virtual void userSetOnce(const Properties& properties) = 0;
    virtual void userAdd(const Properties& properties) = 0;
    virtual void userUnset(const std::string& property) = 0;
    virtual void userDelete() = 0;
    virtual void userAppend(const Properties& properties) = 0;
    virtual void enableAutoTrack(int32_t eventTypes) = 0;
    virtual void setTrackStatus(int32_t status) = 0;
    virtual void setSuperProperties(const Properties& properties) = 0;
    virtual void unsetSuperProperty(const std::string& property) = 0;
    virtual void clearSuperProperties() = 0;
    virtual void track(const std::string& event, const Properties& properties) = 0;
};

}  // namespace shell
}  // namespace kite
