#pragma once

#include <cstdint>

namespace kite {

// Pixel format of a glyph bitmap or an atlas page, as FreeType reported it.
enum class GlyphPixelMode : int32_t {
    TwoChannel8 = 0,
    Gray8 = 1,
    RGB8 = 2,
    BGRA8 = 3,
    Invalid = 4,
};

// Bytes per pixel; 0 for Invalid and for any value outside the known ones.
inline int32_t pixelModeByteSize(GlyphPixelMode mode) {
    switch (mode) {
        case GlyphPixelMode::TwoChannel8: return 2;
        case GlyphPixelMode::Gray8: return 1;
        case GlyphPixelMode::RGB8: return 3;
        case GlyphPixelMode::BGRA8: return 4;
        default: return 0;
    }
}

}  // namespace kite
