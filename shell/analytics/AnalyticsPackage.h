#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/analytics/AnalyticsClient.h"

namespace kite {
namespace shell {

// The usage-analytics package's class side: starting an instance and its class-wide
// settings.
class AnalyticsPackage {
public:
    virtual ~AnalyticsPackage() = default;

    // None when the package cannot start one.
    virtual std::shared_ptr<AnalyticsClient> startWithAppId(const std::string& appId, const std::string& serverUrl) = 0;
    virtual void setLogLevel(int32_t level) = 0;
};

}  // namespace shell
}  // namespace kite
