#pragma once

#include <cstddef>
#include <cstdint>

namespace kite {

// The configuration record that script writes in place (12 bytes, little-endian).
struct LabelRendererConfig {
    // Bits of updateFlags.
    static constexpr int32_t StringChanged = 1;
    static constexpr int32_t LayoutChanged = 2;
    static constexpr int32_t EffectChanged = 4;

    int32_t updateFlags;   // -1 when created: everything changed
    float fontSize;        // 20 when created
    float fontSizeRetina;  // smallest size to rasterise at; 0 when created
};

static_assert(sizeof(LabelRendererConfig) == 12, "script addresses the configuration record by byte offsets");
static_assert(offsetof(LabelRendererConfig, fontSizeRetina) == 8, "configuration record offsets");

}  // namespace kite
