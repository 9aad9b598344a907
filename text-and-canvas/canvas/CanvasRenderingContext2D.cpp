/*
 * Checks and stores what script sets, then passes accepted values to the implementation, which
 * does the drawing. Keyword properties go through tables, colours and fonts through parsers, and
 * the string fields are what the getters read back. A call that touches pixels first makes sure
 * the bitmap matches the current size, then draws, then marks the bitmap as changed. Nothing
 * reaches the callback until flush, which copies the pixels once however many calls came before
 * it.
 */
#include "text-and-canvas/canvas/CanvasRenderingContext2D.h"

#include "foundation/StringUtils.h"
#include "text-and-canvas/canvas/CanvasFontShorthand.h"
#include "text-and-canvas/canvas/CanvasGradient.h"
#include "text-and-canvas/canvas/CanvasKeyword.h"
#include "text-and-canvas/canvas/CanvasRenderingContext2DImpl.h"
#include "text-and-canvas/canvas/ColorStringParser.h"

#include <cairo.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace kite {

namespace {

using Impl = CanvasRenderingContext2DImpl;

// "start" and "end" are left and right for left-to-right text.
const CanvasKeyword<Impl::TextAlign> kTextAligns[] = {
    {"left", Impl::kTextAlignLeft},     {"start", Impl::kTextAlignLeft},   {"center", Impl::kTextAlignCenter},
    {"middle", Impl::kTextAlignCenter}, {"right", Impl::kTextAlignRight}, {"end", Impl::kTextAlignRight},
};

// A keyword missing here, such as "hanging", is ignored and the previous baseline stays in force.
const CanvasKeyword<Impl::TextBaseline> kTextBaselines[] = {
    {"top", Impl::kTextBaselineTop},
    {"middle", Impl::kTextBaselineMiddle},
    {"bottom", Impl::kTextBaselineBottom},
    {"alphabetic", Impl::kTextBaselineAlphabetic},
};

const CanvasKeyword<cairo_line_cap_t> kLineCaps[] = {
    {"butt", CAIRO_LINE_CAP_BUTT},
    {"round", CAIRO_LINE_CAP_ROUND},
    {"square", CAIRO_LINE_CAP_SQUARE},
};

const CanvasKeyword<cairo_line_join_t> kLineJoins[] = {
    {"miter", CAIRO_LINE_JOIN_MITER},
    {"round", CAIRO_LINE_JOIN_ROUND},
    {"bevel", CAIRO_LINE_JOIN_BEVEL},
};

const CanvasKeyword<cairo_operator_t> kCompositeOperations[] = {
    {"source-over", CAIRO_OPERATOR_OVER},
    {"source-in", CAIRO_OPERATOR_IN},
    {"source-out", CAIRO_OPERATOR_OUT},
    {"source-atop", CAIRO_OPERATOR_ATOP},
    {"destination-over", CAIRO_OPERATOR_DEST_OVER},
    {"destination-in", CAIRO_OPERATOR_DEST_IN},
    {"destination-out", CAIRO_OPERATOR_DEST_OUT},
    {"destination-atop", CAIRO_OPERATOR_DEST_ATOP},
    {"lighter", CAIRO_OPERATOR_ADD},
    {"copy", CAIRO_OPERATOR_SOURCE},
    {"xor", CAIRO_OPERATOR_XOR},
    {"multiply", CAIRO_OPERATOR_MULTIPLY},
    {"screen", CAIRO_OPERATOR_SCREEN},
    {"overlay", CAIRO_OPERATOR_OVERLAY},
    {"darken", CAIRO_OPERATOR_DARKEN},
    {"lighten", CAIRO_OPERATOR_LIGHTEN},
    {"color-dodge", CAIRO_OPERATOR_COLOR_DODGE},
    {"color-burn", CAIRO_OPERATOR_COLOR_BURN},
    {"hard-light", CAIRO_OPERATOR_HARD_LIGHT},
    {"soft-light", CAIRO_OPERATOR_SOFT_LIGHT},
    {"difference", CAIRO_OPERATOR_DIFFERENCE},
    {"exclusion", CAIRO_OPERATOR_EXCLUSION},
    {"hue", CAIRO_OPERATOR_HSL_HUE},
    {"saturation", CAIRO_OPERATOR_HSL_SATURATION},
    {"color", CAIRO_OPERATOR_HSL_COLOR},
    {"luminosity", CAIRO_OPERATOR_HSL_LUMINOSITY},
};

const char* const kInitialFont = "10px sans-serif";

// Sets `field` to `text` and hands the keyword's value on, or leaves both alone when the
// table does not know the keyword.
template <typename T, size_t N, typename Apply>
void applyKeyword(const CanvasKeyword<T> (&table)[N], const std::string& text, std::string& field, Apply apply) {
    // The comparison is exact and case-sensitive, so "Round" is not found and changes neither the
    // field nor the implementation.
    if (const T* value = CanvasKeyword<T>::find(table, text)) {
        field = text;
        apply(*value);
    }
}

// Browsers skip drawing calls with coordinates that are not finite; cairo would turn
// them into a permanent error state.
bool allFinite(std::initializer_list<float> values) {
    // One bad value is enough to reject the call: NaN and both infinities fail the test.
    for (float value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

// Sizes are truncated to whole pixels; anything that is not a number becomes 1.
int bitmapExtent(float size) {
    // The negated test also catches NaN, along with zero, negative sizes and fractions such as
    // 1.9.
    if (!(size >= 2.0f)) {
        return 1;
    }
    // As a float, INT_MAX rounds up to 2147483648, so the comparison stops each value that does
    // not fit an int before the cast, where the conversion would be undefined. A size of 300.7
    // gives 300.
    return size >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

// Channels are scaled from 0..255 to the 0..1 that cairo expects, so 51 becomes 0.2, while alpha
// is handed on as parsed.
void applyColor(const std::string& text, const std::function<void(float, float, float, float)>& apply) {
    const ColorStringParser::Color color = ColorStringParser::parse(text);
    apply(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a);
}

}  // namespace

CanvasRenderingContext2D::CanvasRenderingContext2D(float width, float height)
    : _width(width), _height(height), _impl(std::make_unique<CanvasRenderingContext2DImpl>()) {
    // The size flag starts out set, so this call creates the first bitmap and marks it for
    // delivery.
    refreshBitmap();
    // Replaces the Arial 30 that the implementation starts with, so that drawing agrees with what
    // getFont reports.
    setFont(kInitialFont);
}

CanvasRenderingContext2D::~CanvasRenderingContext2D() = default;

// Recreates the bitmap only when a size was assigned since the last time. The flag is cleared even
// if the implementation cannot create the bitmap, so a failed size is not tried again by each
// drawing call; the next setWidth or setHeight tries anew.
void CanvasRenderingContext2D::refreshBitmap() {
    if (!_isBufferSizeDirty) {
        return;
    }
    _isBufferSizeDirty = false;
    _impl->recreateBuffer(bitmapExtent(_width), bitmapExtent(_height));
    // An empty bitmap is news to the receiver as well, so a resize is delivered even if nothing is
    // drawn after it.
    markChanged();
}

void CanvasRenderingContext2D::setWidth(float width) {
    _width = width;
    // Set without comparing sizes: assigning the current width again also wipes the bitmap, as it
    // does in browsers.
    _isBufferSizeDirty = true;
    refreshBitmap();
}

void CanvasRenderingContext2D::setHeight(float height) {
    _height = height;
    _isBufferSizeDirty = true;
    refreshBitmap();
}

void CanvasRenderingContext2D::setLineWidth(float lineWidth) {
    // Zero, negative and non-finite widths leave both the stored and the drawn width as they were.
    if (std::isfinite(lineWidth) && lineWidth > 0.0f) {
        _lineWidth = lineWidth;
        _impl->setLineWidth(lineWidth);
    }
}

void CanvasRenderingContext2D::setLineCap(const std::string& lineCap) {
    applyKeyword(kLineCaps, lineCap, _lineCap, [this](cairo_line_cap_t cap) { _impl->setLineCap(cap); });
}

void CanvasRenderingContext2D::setLineJoin(const std::string& lineJoin) {
    applyKeyword(kLineJoins, lineJoin, _lineJoin, [this](cairo_line_join_t join) { _impl->setLineJoin(join); });
}

void CanvasRenderingContext2D::setGlobalCompositeOperation(const std::string& operation) {
    applyKeyword(kCompositeOperations, operation, _globalCompositeOperation,
                 [this](cairo_operator_t op) { _impl->setCompositeOperator(op); });
}

void CanvasRenderingContext2D::setTextAlign(const std::string& textAlign) {
    applyKeyword(kTextAligns, textAlign, _textAlign, [this](Impl::TextAlign align) { _impl->setTextAlign(align); });
}

void CanvasRenderingContext2D::setTextBaseline(const std::string& textBaseline) {
    applyKeyword(kTextBaselines, textBaseline, _textBaseline,
                 [this](Impl::TextBaseline baseline) { _impl->setTextBaseline(baseline); });
}

void CanvasRenderingContext2D::setFont(const std::string& font) {
    // Scripts often assign the same font before each text call; the comparison saves parsing and
    // setting it again.
    if (font == _font) {
        return;
    }
    _font = font;
    // For "bold 24px Arial" this yields family "Arial", size "24" and bold; the size is still text
    // and becomes 24.0 in the next call.
    const CanvasFontShorthand::Font parsed = CanvasFontShorthand::parse(font);
    _impl->updateFont(parsed.family, std::atof(parsed.size.c_str()), parsed.bold);
}

void CanvasRenderingContext2D::setFillStyle(const std::string& fillStyle) {
    _fillStyle = fillStyle;
    applyColor(fillStyle, [this](float r, float g, float b, float a) { _impl->setFillStyle(r, g, b, a); });
}

void CanvasRenderingContext2D::setStrokeStyle(const std::string& strokeStyle) {
    _strokeStyle = strokeStyle;
    applyColor(strokeStyle, [this](float r, float g, float b, float a) { _impl->setStrokeStyle(r, g, b, a); });
}

void CanvasRenderingContext2D::setFillStyle(const CanvasGradient& gradient) {
    _impl->setFillGradient(gradient);
}

void CanvasRenderingContext2D::setStrokeStyle(const CanvasGradient& gradient) {
    _impl->setStrokeGradient(gradient);
}

void CanvasRenderingContext2D::clearRect(float x, float y, float width, float height) {
    // Rejected before anything else happens, so a skipped call does not cause a delivery either.
    if (!allFinite({x, y, width, height})) {
        return;
    }
    refreshBitmap();
    _impl->clearRect(x, y, width, height);
    markChanged();
}

void CanvasRenderingContext2D::fillRect(float x, float y, float width, float height) {
    if (!allFinite({x, y, width, height})) {
        return;
    }
    refreshBitmap();
    _impl->fillRect(x, y, width, height);
    markChanged();
}

// Fills `out` with code points and returns true, or logs and returns false, in which case the
// caller must not draw. `caller` serves only to name the script call in the message.
bool CanvasRenderingContext2D::prepareText(const std::string& text, const char* caller, std::u32string& out) {
    if (utf8ToUtf32(text, out)) {
        return true;
    }
    std::fprintf(stderr, "CanvasRenderingContext2D::%s failed to convert text to UTF8\n  text:\"%s\"\n", caller,
                 text.c_str());
    return false;
}

void CanvasRenderingContext2D::fillText(const std::string& text, float x, float y, float maxWidth) {
    std::u32string codepoints;
    if (text.empty() || !allFinite({x, y})) {
        return;
    }
    refreshBitmap();
    // Text that cannot be converted draws nothing and leaves the changed flag as it was.
    if (!prepareText(text, "fillText", codepoints)) {
        return;
    }
    _impl->fillText(codepoints, x, y, maxWidth);
    markChanged();
}

void CanvasRenderingContext2D::strokeText(const std::string& text, float x, float y, float maxWidth) {
    std::u32string codepoints;
    if (text.empty() || !allFinite({x, y})) {
        return;
    }
    refreshBitmap();
    if (!prepareText(text, "strokeText", codepoints)) {
        return;
    }
    _impl->strokeText(codepoints, x, y, maxWidth);
    markChanged();
}

// Touches no pixels, so it neither refreshes the bitmap nor marks it. Unlike the drawing calls it
// does not give up on malformed text: it measures a cleaned copy, so script still gets a size.
Size CanvasRenderingContext2D::measureText(const std::string& text) {
    std::u32string codepoints;
    if (!utf8ToUtf32(text, codepoints)) {
        std::string wellFormed;
        appendValidUtf8(text, wellFormed);
        utf8ToUtf32(wellFormed, codepoints);
    }
    return _impl->measureText(codepoints);
}

void CanvasRenderingContext2D::beginPath() {
    _impl->beginPath();
}

void CanvasRenderingContext2D::moveTo(float x, float y) {
    // A point that is not finite is dropped and the path continues from the one before it. Path
    // calls do not mark the bitmap, since only stroke paints.
    if (allFinite({x, y})) {
        _impl->moveTo(x, y);
    }
}

void CanvasRenderingContext2D::lineTo(float x, float y) {
    if (allFinite({x, y})) {
        _impl->lineTo(x, y);
    }
}

void CanvasRenderingContext2D::stroke() {
    refreshBitmap();
    _impl->stroke();
    markChanged();
}

void CanvasRenderingContext2D::save() {
    _impl->saveContext();
}

void CanvasRenderingContext2D::restore() {
    _impl->restoreContext();
}

CanvasGradient* CanvasRenderingContext2D::createLinearGradient(float x0, float y0, float x1, float y1) {
    return new CanvasGradient(x0, y0, x1, y1);
}

void CanvasRenderingContext2D::setCanvasBufferUpdatedCallback(CanvasBufferUpdatedCallback callback) {
    _canvasBufferUpdatedCallback = std::move(callback);
    // Makes the next flush hand the present bitmap to the new callback even if nothing was drawn
    // since the last delivery.
    markChanged();
}

void CanvasRenderingContext2D::setPremultiply(bool premultiply) {
    // The drawing is the same but its delivered bytes differ, so a real change of mode calls for
    // another delivery.
    if (premultiply != _premultiply) {
        _premultiply = premultiply;
        markChanged();
    }
}

void CanvasRenderingContext2D::flush() {
    // Without a callback the changed flag stays set, so earlier drawing is still delivered once a
    // callback is installed.
    if (!_bitmapChanged || !_canvasBufferUpdatedCallback) {
        return;
    }
    // Cleared before the callback runs, so that drawing done inside the callback sets it again and
    // goes out with the next flush. Clearing it afterwards would lose those changes.
    _bitmapChanged = false;
    // The same buffer object is refilled for each delivery, which spares an allocation while the
    // size stays the same; the reference the callback receives shows new content after the next
    // flush.
    _impl->copyPixels(_delivery, _premultiply);
    // The callback may replace itself while it runs; the running one stays alive.
    const CanvasBufferUpdatedCallback callback = _canvasBufferUpdatedCallback;
    callback(_delivery);
}

}  // namespace kite
