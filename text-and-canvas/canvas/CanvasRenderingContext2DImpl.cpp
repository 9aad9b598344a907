/*
 * Draws with cairo into an ARGB32 image surface and converts its pixels to RGBA bytes. Styles,
 * font, line settings and path live in members rather than in the cairo context, so they outlast a
 * recreated bitmap; each drawing call applies what it needs between a cairo save and restore. Text
 * is laid out, turned into an outline at the computed baseline, and filled or stroked like a
 * shape. When no bitmap could be made, context and surface are null, drawing calls return early
 * and copyPixels gives empty data.
 */
#include "text-and-canvas/canvas/CanvasRenderingContext2DImpl.h"

#include "foundation/Log.h"
#include "text-and-canvas/canvas/CanvasGradient.h"
#include "text-and-canvas/canvas/CanvasTextLayout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kite {

namespace {

// Canvas text is one line: the HTML text preparation turns these into spaces.
char32_t collapseWhitespace(char32_t c) {
    return (c == U'\t' || c == U'\n' || c == U'\f' || c == U'\r') ? U' ' : c;
}

// Divides the alpha back out: 64 at alpha 128 gives 127.5, cut to 127. `alpha` must not be 0,
// which the caller ensures; the cap handles a component larger than its alpha, which would not fit
// a byte.
uint8_t unpremultiply(uint8_t component, uint8_t alpha) {
    const int straight = static_cast<int>(static_cast<float>(component) / alpha * 255.0f);
    return static_cast<uint8_t>(std::min(255, straight));
}

}  // namespace

CanvasRenderingContext2DImpl::CanvasRenderingContext2DImpl() {
    // Ensures that text can be measured and drawn before anyone chooses a font.
    updateFont("Arial", 30.0, false);
}

CanvasRenderingContext2DImpl::~CanvasRenderingContext2DImpl() {
    releaseContext();
}

// Leaves both pointers null, so it may run repeatedly and the drawing calls can tell that there is
// no bitmap.
void CanvasRenderingContext2DImpl::releaseContext() {
    if (_context != nullptr) {
        cairo_destroy(_context);
        _context = nullptr;
    }
    if (_surface != nullptr) {
        cairo_surface_destroy(_surface);
        _surface = nullptr;
    }
    // The saved states went away with the context; a count left over would let restoreContext run
    // without a matching save.
    _savedStates = 0;
}

void CanvasRenderingContext2DImpl::recreateBuffer(int width, int height) {
    releaseContext();
    // Zero and negative extents become 1, so there is at least one pixel.
    _width = width < 2 ? 1 : width;
    _height = height < 2 ? 1 : height;
    // A script asking for a huge canvas by mistake must not take gigabytes in one call.
    if (static_cast<int64_t>(_width) * _height > kLargestArea) {
        // The area is computed in 64 bits because two large ints would overflow. The old bitmap is
        // already gone here, so the canvas stays without one until a size within the limit is set.
        kite::log("CanvasRenderingContext2D: a %d x %d bitmap is larger than the limit of %lld pixels", _width,
                  _height, static_cast<long long>(kLargestArea));
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _width, _height);
    // Cairo reports failure through the status of the returned surface, not through null, and even
    // a failed surface has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        kite::log("CanvasRenderingContext2D: cannot create a %d x %d bitmap: %s", _width, _height,
                  cairo_status_to_string(cairo_surface_status(surface)));
        cairo_surface_destroy(surface);
        return;
    }
    _surface = surface;
    // The context takes its own reference to the surface, which is why releaseContext releases
    // both.
    _context = cairo_create(surface);
}

void CanvasRenderingContext2DImpl::updateFont(const std::string& name, double size, bool bold) {
    _font.set(name, size, bold);
}

// Works on a copy and replaces one character by one space, so "a\r\nb" is laid out with two
// spaces. The result can be null, and callers check for it.
std::unique_ptr<CanvasTextLayout> CanvasRenderingContext2DImpl::layoutText(const std::u32string& text) {
    std::u32string line(text);
    std::transform(line.begin(), line.end(), line.begin(), collapseWhitespace);
    return _font.layout(line);
}

Size CanvasRenderingContext2DImpl::measureText(const std::u32string& text) {
    std::unique_ptr<CanvasTextLayout> layout = layoutText(text);
    if (!layout) {
        return Size();
    }
    return Size(static_cast<float>(layout->width()), static_cast<float>(layout->ascent() + layout->descent()));
}

// Alignment places the advance against x. The baselines "top", "middle" and "bottom" are
// the top, middle and bottom of the font's em square (one font size tall), as browsers
// place them; "alphabetic" puts the baseline itself at y. The result is where the
// baseline starts.
void CanvasRenderingContext2DImpl::textOrigin(const CanvasTextLayout& layout, float x, float y, double& originX,
                                              double& originY) const {
    originX = x;
    // With x at 100 and an advance of 40, right-aligned text starts at 60 and centred text at 80.
    if (_textAlign == kTextAlignRight) {
        originX -= layout.width();
    } else if (_textAlign == kTextAlignCenter) {
        originX -= layout.width() / 2.0;
    }
    const double emAboveBaseline = layout.emAscent();
    originY = y;
    // y grows downwards. With font size 20, an em ascent of 16 and y at 100, the baseline lands at
    // 116 for top, 106 for middle, 96 for bottom and 100 for alphabetic.
    switch (_textBaseline) {
        case kTextBaselineTop:
            originY += emAboveBaseline;
            break;
        case kTextBaselineMiddle:
            originY += emAboveBaseline - _font.size() / 2.0;
            break;
        case kTextBaselineBottom:
            originY -= _font.size() - emAboveBaseline;
            break;
        case kTextBaselineAlphabetic:
            break;
    }
}

void CanvasRenderingContext2DImpl::fillText(const std::u32string& text, float x, float y, float maxWidth) {
    drawText(text, x, y, [this] {
        _fillStyle.apply(_context);
        cairo_fill(_context);
    });
}

void CanvasRenderingContext2DImpl::strokeText(const std::u32string& text, float x, float y, float maxWidth) {
    drawText(text, x, y, [this] {
        _strokeStyle.apply(_context);
        cairo_set_line_width(_context, _lineWidth);
        // Text outlines get round joins whatever join script has set, since miter joins would grow
        // spikes at sharp glyph corners.
        cairo_set_line_join(_context, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(_context);
    });
}

// The shared part of fillText and strokeText: `paint` runs with the glyph outline as the current
// path and only has to set its source and paint it.
void CanvasRenderingContext2DImpl::drawText(const std::u32string& text, float x, float y,
                                            const std::function<void()>& paint) {
    std::unique_ptr<CanvasTextLayout> layout = text.empty() || !_context ? nullptr : layoutText(text);
    if (!layout) {
        return;
    }
    double originX = 0.0;
    double originY = 0.0;
    textOrigin(*layout, x, y, originX, originY);
    // Everything `paint` changes, such as source and line width, is undone by the restore below
    // and cannot leak into later calls.
    cairo_save(_context);
    cairo_set_operator(_context, _compositeOperator);
    cairo_new_path(_context);
    layout->appendPath(_context, originX, originY);
    paint();
    cairo_restore(_context);
}

void CanvasRenderingContext2DImpl::clearRect(float x, float y, float width, float height) {
    if (!_context) {
        return;
    }
    cairo_save(_context);
    // Makes the covered pixels fully transparent whatever fill style or composite operation is
    // set.
    cairo_set_operator(_context, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(_context);
    cairo_rectangle(_context, x, y, width, height);
    cairo_fill(_context);
    cairo_restore(_context);
}

void CanvasRenderingContext2DImpl::fillRect(float x, float y, float width, float height) {
    if (!_context) {
        return;
    }
    cairo_save(_context);
    cairo_set_operator(_context, _compositeOperator);
    _fillStyle.apply(_context);
    cairo_new_path(_context);
    cairo_rectangle(_context, x, y, width, height);
    cairo_fill(_context);
    cairo_restore(_context);
}

void CanvasRenderingContext2DImpl::saveContext() {
    if (_context) {
        cairo_save(_context);
        // Counts only the saves script asked for; the save and restore pairs inside the drawing
        // methods balance themselves.
        ++_savedStates;
    }
}

// A restore without a matching save (or one made before the bitmap was recreated) would
// put cairo into a permanent error state, so it is ignored.
void CanvasRenderingContext2DImpl::restoreContext() {
    if (_context && _savedStates > 0) {
        cairo_restore(_context);
        --_savedStates;
    }
}

void CanvasRenderingContext2DImpl::stroke() {
    if (!_context || _path.isEmpty()) {
        return;
    }
    cairo_save(_context);
    cairo_set_operator(_context, _compositeOperator);
    _strokeStyle.apply(_context);
    cairo_set_line_width(_context, _lineWidth);
    cairo_set_line_cap(_context, _lineCap);
    cairo_set_line_join(_context, _lineJoin);
    // cairo_stroke consumes the context's path, but that is only a replayed copy, so script can
    // stroke the same path again.
    _path.replay(_context);
    cairo_stroke(_context);
    cairo_restore(_context);
}

void CanvasRenderingContext2DImpl::copyPixels(Data& out, bool premultiplied) const {
    if (!_surface) {
        out.clear();
        return;
    }
    // Cairo may still hold back drawing; it has to be finished before the pixels are read
    // directly.
    cairo_surface_flush(_surface);
    const int64_t size = static_cast<int64_t>(_width) * _height * 4;
    // A buffer of the right size is reused; a 300 x 150 bitmap needs 180000 bytes.
    if (out.getSize() != size) {
        auto* bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        if (bytes == nullptr) {
            kite::log("CanvasRenderingContext2D: no memory for a %d x %d bitmap copy", _width, _height);
            // Emptied so that the receiver does not take the previous picture for the current one.
            out.clear();
            return;
        }
        out.adoptBuffer(bytes, size);
    }
    const unsigned char* source = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    unsigned char* target = out.getBytes();
    for (int row = 0; row < _height; ++row) {
        // Source rows start `stride` bytes apart, as cairo reports, while the target is packed
        // without gaps.
        const unsigned char* sourceRow = source + static_cast<size_t>(row) * stride;
        for (int column = 0; column < _width; ++column, target += 4) {
            // ARGB32 pixels are native-endian 32-bit words holding premultiplied colour.
            uint32_t pixel;
            std::memcpy(&pixel, sourceRow + column * 4, sizeof(pixel));
            // Shifting the whole word works for either byte order. 0x80402010 gives alpha 128 and
            // colour 64, 32, 16, which is written as 127, 63, 31, 128 in straight alpha.
            const uint8_t a = static_cast<uint8_t>(pixel >> 24);
            uint8_t rgb[3] = {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                              static_cast<uint8_t>(pixel)};
            for (int c = 0; c < 3; ++c) {
                // The test for zero alpha avoids a division by zero; such a pixel has no colour to
                // recover.
                target[c] = (premultiplied || a == 0) ? rgb[c] : unpremultiply(rgb[c], a);
            }
            target[3] = a;
        }
    }
}

}  // namespace kite
