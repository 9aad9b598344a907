#pragma once

#include <cstdint>

namespace kite {
namespace renderer {

// Bits of a node's shared flag word. Script raises the change bits; native code clears
// them once it has consumed the change and raises the "changed this frame" bits.
struct NodeFlags {
    static constexpr uint32_t LOCAL_TRANSFORM = 1u << 2;
    static constexpr uint32_t WORLD_TRANSFORM = 1u << 3;
    static constexpr uint32_t OPACITY = 1u << 5;
    static constexpr uint32_t RENDER = 1u << 7;
    static constexpr uint32_t POST_RENDER = 1u << 9;
    static constexpr uint32_t SPRITE_ASSEMBLER = 1u << 28;
    static constexpr uint32_t CHILDREN_ORDER = 1u << 29;
    static constexpr uint32_t WORLD_MATRIX_CHANGED = 1u << 30;
    static constexpr uint32_t OPACITY_CHANGED = 1u << 31;
};

}  // namespace renderer
}  // namespace kite
