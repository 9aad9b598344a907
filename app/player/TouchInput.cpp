#include "app/player/TouchInput.h"

#include <set>

#include "host/ui/Window.h"

namespace kite {
namespace player {

void TouchInput::apply(host::Touch::Phase phase, const std::vector<Finger>& fingers) {
    host::Window* window = host::Window::getKeyWindow();
    host::View* view = window != nullptr ? window->getRootView() : nullptr;
    if (view == nullptr) return;
    host::View::TouchSet touches;
    // One finger is in one place at a time: a later entry of an id already listed is
    // dropped, so an ending touch is delivered and released exactly once.
    std::set<int64_t> listed;
    for (const Finger& finger : fingers) {
        if (!listed.insert(finger.id).second) continue;
        auto found = _touches.find(finger.id);
        if (phase == host::Touch::Phase::Began) {
            // A finger that is already down cannot land again.
            if (found != _touches.end()) continue;
            found = _touches.emplace(finger.id, std::make_unique<host::Touch>(finger.id, view, host::Point{})).first;
        } else if (found == _touches.end()) {
            continue;
        }
        found->second->setPhase(phase);
        found->second->setLocation(host::Point{finger.x, finger.y});
        touches.push_back(found->second.get());
    }
    window->deliverTouches(phase, touches);
    if (phase == host::Touch::Phase::Ended || phase == host::Touch::Phase::Cancelled) {
        for (const int64_t id : listed) _touches.erase(id);
    }
}

}  // namespace player
}  // namespace kite
