/*
 * Keeps the prepared answer apart from the status in force: configure stores the answer and resets
 * the status, and a request's thread later copies the one into the other. The stored identifier is
 * given out only while that status is Authorized.
 */
#include "host/device/TrackingManager.h"

namespace kite {
namespace host {

TrackingManager& TrackingManager::getShared() {
    static TrackingManager manager;
    return manager;
}

void TrackingManager::configure(Status answer, const std::string& identifier) {
    std::lock_guard<std::mutex> lock(_mutex);
    _answer = answer;
    _status = Status::NotDetermined;
    _identifier = identifier.empty() ? kZeroIdentifier : identifier;
}

TrackingManager::Status TrackingManager::getAuthorizationStatus() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _status;
}

void TrackingManager::requestTrackingAuthorization(std::function<void(Status)> handler) {
    _answers.start([this, handler = std::move(handler)] {
        Status answer;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _status = _answer;
            answer = _status;
        }
        // Called with the lock released, so the handler may read the status or the identifier
        // without deadlock.
        if (handler) handler(answer);
    });
}

std::string TrackingManager::getAdvertisingIdentifier() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _status == Status::Authorized ? _identifier : kZeroIdentifier;
}

}  // namespace host
}  // namespace kite
