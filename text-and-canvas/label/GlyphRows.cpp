/*
 * Copies a FreeType bitmap into memory of its own, dropping row padding and putting the top row
 * first.
 */
#include "text-and-canvas/label/GlyphRows.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace kite {

GlyphPixelMode GlyphRows::mapPixelMode(unsigned char freeTypeMode) {
    switch (freeTypeMode) {
        case FT_PIXEL_MODE_GRAY: return GlyphPixelMode::Gray8;
        case FT_PIXEL_MODE_LCD: return GlyphPixelMode::RGB8;
        case FT_PIXEL_MODE_BGRA: return GlyphPixelMode::BGRA8;
        default: return GlyphPixelMode::Invalid;
    }
}

// The width depends on _pixelMode, which must therefore stay declared before it. An LCD bitmap 30
// bytes wide becomes 10 pixels.
GlyphRows::GlyphRows(const FT_Bitmap& bitmap)
    : _pixelMode(mapPixelMode(bitmap.pixel_mode)),
      _width(static_cast<int32_t>(_pixelMode == GlyphPixelMode::RGB8 ? bitmap.width / 3 : bitmap.width)),
      _height(static_cast<int32_t>(bitmap.rows)) {
    copyRows(bitmap);
}

void GlyphRows::copyRows(const FT_Bitmap& bitmap) {
    const size_t rowBytes = static_cast<size_t>(_width) * static_cast<size_t>(pixelModeByteSize(_pixelMode));
    const size_t pitch = static_cast<size_t>(std::abs(bitmap.pitch));
    // Leaves the pixels empty while width and height keep their values, so an empty result does
    // not imply a zero size.
    if (rowBytes == 0 || _height == 0 || bitmap.buffer == nullptr || rowBytes > pitch) return;
    _pixels.resize(rowBytes * static_cast<size_t>(_height));
    const bool bottomUp = bitmap.pitch < 0;  // the buffer then starts with the bottom row
    for (int32_t y = 0; y < _height; ++y) {
        // With 3 rows and a negative pitch, y = 0 copies source row 2.
        const size_t sourceRow = static_cast<size_t>(bottomUp ? _height - 1 - y : y);
        memcpy(_pixels.data() + rowBytes * static_cast<size_t>(y), bitmap.buffer + sourceRow * pitch, rowBytes);
    }
}

}  // namespace kite
