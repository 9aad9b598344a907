#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "foundation/BackgroundThreads.h"
#include "foundation/ThreadGroup.h"

namespace kite {
namespace host {

// The tracking-consent request and the advertising identifier. The player's answer is a
// setting of the game folder ("tracking": "authorized" or "denied"); the request is
// answered on a thread of its own, as the system answers it off the caller's thread.
class TrackingManager {
public:
    enum class Status { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
    static constexpr const char* kZeroIdentifier = "00000000-0000-0000-0000-000000000000";

    static TrackingManager& getShared();

    // The answer the next request gets, and the identifier shown with consent.
    void configure(Status answer, const std::string& identifier);

    Status getAuthorizationStatus() const;
    // The handler runs on a thread of its own with the answer.
    void requestTrackingAuthorization(std::function<void(Status)> handler);
    // The identifier with consent, all zeros without.
    std::string getAdvertisingIdentifier() const;

private:
    TrackingManager() = default;

    mutable std::mutex _mutex;
    Status _answer = Status::Denied;
    Status _status = Status::NotDetermined;
    std::string _identifier = kZeroIdentifier;
    // The answers, joined before the manager goes and when the runtime ends.
    ThreadGroup _answers;
    BackgroundThreads::Listing _listing{[this] { _answers.joinAll(); }};
};

}  // namespace host
}  // namespace kite
