#pragma once

#include <string>

#include "publisher-sdk/network/QLLogEventNames.h"
#include "publisher-sdk/network/QLNetTransporter.h"

namespace kite {
namespace sdk {

// The upload of the SDK's named events: one signed request each, through the transport's
// queue, so they leave in the order logged. Fire and forget: a failed upload is lost.
class QLLogMgr {
public:
    static void logEvent(const std::string& eventName, QLNetTransporter::Success success,
                         QLNetTransporter::Failure failure);
    // The same, for callers that do nothing with the answer.
    static void logEvent(const std::string& eventName);
    // A pay event also carries "orderId" and "ext", the empty string when not given.
    static void logPayEvent(const std::string& eventName, const std::string& orderId, const std::string& info,
                            QLNetTransporter::Success success, QLNetTransporter::Failure failure);
};

}  // namespace sdk
}  // namespace kite
