#pragma once

#include <cstdint>
#include <vector>

namespace kite {

// One decoded picture: BGRA rows of width × 4 bytes, top row first.
struct VideoFrame {
    double time = 0.0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

}  // namespace kite
