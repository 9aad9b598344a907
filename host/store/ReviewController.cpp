#include "host/store/ReviewController.h"

#include "host/app/SystemLog.h"

namespace kite {
namespace host {

ReviewController& ReviewController::getShared() {
    static ReviewController controller;
    return controller;
}

void ReviewController::setOffered(bool offered) {
    std::lock_guard<std::mutex> lock(_mutex);
    _offered = offered;
}

bool ReviewController::isOffered() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _offered;
}

void ReviewController::requestReview() {
    int requests;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        requests = ++_requests;
    }
    systemLog("ReviewController: rating prompt requested (%d so far)", requests);
}

int ReviewController::getRequestCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

}  // namespace host
}  // namespace kite
