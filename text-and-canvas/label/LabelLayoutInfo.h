#pragma once

#include "foundation/math/Color4B.h"

#include <cstddef>
#include <cstdint>

namespace kite {

// The layout record that script writes in place (60 bytes, little-endian). Script may
// write any bytes here, so booleans are plain bytes and nothing is used before
// LabelLayoutSettings has checked it.
struct LabelLayoutInfo {
    float lineHeight;
    float outlineSize;
    float spaceX;
    float width;
    float height;
    float anchorX;
    float anchorY;
    float shadowX;
    float shadowY;
    int32_t shadowBlur;
    Color4B shadowColor;
    Color4B color;
    Color4B outlineColor;
    uint8_t wrap;
    uint8_t bold;
    uint8_t italic;
    uint8_t underline;
    int8_t valign;
    int8_t halign;
    int8_t overflow;
    uint8_t reserved;
};

static_assert(sizeof(LabelLayoutInfo) == 60, "script addresses the layout record by byte offsets");
static_assert(offsetof(LabelLayoutInfo, shadowBlur) == 36, "layout record offsets");
static_assert(offsetof(LabelLayoutInfo, shadowColor) == 40, "layout record offsets");
static_assert(offsetof(LabelLayoutInfo, outlineColor) == 48, "layout record offsets");
static_assert(offsetof(LabelLayoutInfo, wrap) == 52, "layout record offsets");
static_assert(offsetof(LabelLayoutInfo, valign) == 56, "layout record offsets");
static_assert(offsetof(LabelLayoutInfo, overflow) == 58, "layout record offsets");

}  // namespace kite
