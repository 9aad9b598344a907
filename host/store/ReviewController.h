#pragma once

#include <mutex>

namespace kite {
namespace host {

// The store's rating prompt. Whether the system offers the request is a setting of the
// game folder ("reviewPrompt" in host.json, offered by default); the prompt itself is
// only counted and logged, since there is no store to rate in.
class ReviewController {
public:
    static ReviewController& getShared();

    void setOffered(bool offered);
    bool isOffered() const;
    void requestReview();
    int getRequestCount() const;

private:
    ReviewController() = default;

    mutable std::mutex _mutex;
    bool _offered = true;
    int _requests = 0;
};

}  // namespace host
}  // namespace kite
