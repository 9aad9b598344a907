#pragma once

#include "foundation/math/Rect.h"
#include "text-and-canvas/label/GlyphPixelMode.h"

#include <cstdint>
#include <vector>

namespace kite {

// One rendered glyph: tightly packed rows, top row first, and its placement relative to
// the pen position on the baseline (x = left bearing, y = minus the top bearing).
class GlyphBitmap {
public:
    GlyphBitmap(std::vector<uint8_t>&& data, int32_t width, int32_t height, const Rect& rect, int32_t xAdvance,
                GlyphPixelMode pixelMode, int32_t border);

    int32_t getWidth() const { return _width; }
    int32_t getHeight() const { return _height; }
    int32_t getBorder() const { return _border; }
    const std::vector<uint8_t>& getData() const { return _data; }
    const Rect& getRect() const { return _rect; }
    int32_t getXAdvance() const { return _xAdvance; }
    GlyphPixelMode getPixelMode() const { return _pixelMode; }

    // The pixels converted to `mode`: a copy when the modes match, the coverage (alpha)
    // of colour glyphs for one-byte pages. Empty when the glyph cannot be shown in that
    // mode or its data is shorter than its size says.
    std::vector<uint8_t> pixelsAs(GlyphPixelMode mode) const;

private:
    bool holdsWholeImage() const;

    int32_t _width;
    int32_t _height;
    int32_t _border;
    std::vector<uint8_t> _data;
    Rect _rect;
    int32_t _xAdvance;
    GlyphPixelMode _pixelMode;
};

}  // namespace kite
