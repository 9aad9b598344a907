#pragma once

#include "text-and-canvas/label/GlyphPixelMode.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

namespace kite {

// The pixels of a FreeType bitmap as tightly packed rows, top row first. FreeType pads
// rows to its pitch and stores them bottom-up when the pitch is negative, so every row is
// found through the pitch rather than assumed to follow the previous one.
class GlyphRows {
public:
    explicit GlyphRows(const FT_Bitmap& bitmap);

    GlyphPixelMode getPixelMode() const { return _pixelMode; }
    // In pixels: sub-pixel (LCD) bitmaps count three bytes as one pixel.
    int32_t getWidth() const { return _width; }
    int32_t getHeight() const { return _height; }
    // Empty for modes without a byte layout of their own, or when a row would not fit
    // in the pitch FreeType gave.
    std::vector<uint8_t> takePixels() { return std::move(_pixels); }

    static GlyphPixelMode mapPixelMode(unsigned char freeTypeMode);

private:
    void copyRows(const FT_Bitmap& bitmap);

    GlyphPixelMode _pixelMode;
    int32_t _width;
    int32_t _height;
    std::vector<uint8_t> _pixels;
};

}  // namespace kite
