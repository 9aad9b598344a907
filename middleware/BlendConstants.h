#pragma once

#include <cstdint>

namespace kite {
namespace middleware {

// The GL blend equation and factors the animation integrations set on their batch
// effects.
struct BlendConstants {
    static constexpr int32_t kFuncAdd = 32774;
    static constexpr int32_t kOne = 1;
    static constexpr int32_t kSrcAlpha = 770;
    static constexpr int32_t kOneMinusSrcAlpha = 771;
    static constexpr int32_t kDstColor = 774;
    static constexpr int32_t kOneMinusSrcColor = 769;
    // Every channel of the blend colour set.
    static constexpr uint32_t kAllBlendColor = 0xFFFFFFFFu;
};

}  // namespace middleware
}  // namespace kite
