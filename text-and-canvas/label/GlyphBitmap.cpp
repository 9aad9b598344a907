/*
 * Holds one glyph's pixels and hands them out in the format a page asks for, after checking that
 * the buffer really covers the stated size.
 */
#include "text-and-canvas/label/GlyphBitmap.h"

#include <cstddef>
#include <utility>

namespace kite {

GlyphBitmap::GlyphBitmap(std::vector<uint8_t>&& data, int32_t width, int32_t height, const Rect& rect,
                         int32_t xAdvance, GlyphPixelMode pixelMode, int32_t border)
    : _width(width),
      _height(height),
      _border(border),
      _data(std::move(data)),
      _rect(rect),
      _xAdvance(xAdvance),
      _pixelMode(pixelMode) {}

bool GlyphBitmap::holdsWholeImage() const {
    if (_width < 0 || _height < 0) return false;
    // Widened before multiplying, so that large sides do not overflow 32-bit arithmetic.
    const size_t needed = static_cast<size_t>(_width) * static_cast<size_t>(_height) *
                          static_cast<size_t>(pixelModeByteSize(_pixelMode));
    return _data.size() >= needed;
}

std::vector<uint8_t> GlyphBitmap::pixelsAs(GlyphPixelMode mode) const {
    if (pixelModeByteSize(_pixelMode) == 0 || !holdsWholeImage()) return {};
    const size_t pixels = static_cast<size_t>(_width) * static_cast<size_t>(_height);
    // The buffer may be longer than the image; the copy stops at the image's last byte.
    if (mode == _pixelMode) return std::vector<uint8_t>(_data.begin(), _data.begin() + pixels * pixelModeByteSize(mode));
    if (mode == GlyphPixelMode::Gray8 && _pixelMode == GlyphPixelMode::BGRA8) {
        // An alpha page can only show a colour glyph's shape: keep its coverage.
        std::vector<uint8_t> alpha(pixels);
        // Alpha is the fourth byte of a BGRA pixel: pixel 2 takes byte 11.
        for (size_t i = 0; i < pixels; ++i) alpha[i] = _data[i * 4 + 3];
        return alpha;
    }
    return {};
}

}  // namespace kite
