#pragma once

#include <cstdint>
#include <string>

namespace kite {

// Playback limits that sounds may be started under: at most maxInstances at once (0: no
// limit) and at least minDelay seconds between two starts (0.0001 or less: no delay).
class AudioProfile {
public:
    std::string name;
    uint32_t maxInstances = 0;
    double minDelay = 0.0;
};

}  // namespace kite
