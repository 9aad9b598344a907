#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "host/ui/Touch.h"

namespace kite {
namespace player {

// Fingers of the player's input (the event file, the mouse), turned into the platform's
// touches for the key window: the same touch object follows one finger id from the
// moment it lands until it lifts.
class TouchInput {
public:
    struct Finger {
        int64_t id = 0;
        double x = 0.0;  // points
        double y = 0.0;
    };

    void apply(host::Touch::Phase phase, const std::vector<Finger>& fingers);
    size_t getFingersDown() const { return _touches.size(); }

private:
    std::map<int64_t, std::unique_ptr<host::Touch>> _touches;
};

}  // namespace player
}  // namespace kite
