#pragma once

#include "foundation/Data.h"
#include "foundation/math/Size.h"
#include "text-and-canvas/canvas/CanvasFont.h"
#include "text-and-canvas/canvas/CanvasPaint.h"
#include "text-and-canvas/canvas/CanvasPath.h"

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

namespace kite {

class CanvasGradient;
class CanvasTextLayout;

// The drawing side of a 2D canvas: a cairo image surface with its context, the current
// path, the paints, line settings and font. Coordinates are pixels, y growing downward.
class CanvasRenderingContext2DImpl {
public:
    enum TextAlign { kTextAlignLeft = 0, kTextAlignCenter = 1, kTextAlignRight = 2 };
    enum TextBaseline { kTextBaselineTop = 0, kTextBaselineMiddle = 1, kTextBaselineBottom = 2, kTextBaselineAlphabetic = 3 };

    CanvasRenderingContext2DImpl();
    ~CanvasRenderingContext2DImpl();
    CanvasRenderingContext2DImpl(const CanvasRenderingContext2DImpl&) = delete;
    CanvasRenderingContext2DImpl& operator=(const CanvasRenderingContext2DImpl&) = delete;

    // The largest bitmap, in pixels, as the device's own canvases allow (64 MiB of RGBA).
    static constexpr int64_t kLargestArea = 16777216;

    // A new, fully transparent bitmap; sizes below 2 become 1. Without a bitmap (an area
    // above kLargestArea, or cairo refused the size) drawing has no effect and nothing is
    // delivered.
    void recreateBuffer(int width, int height);
    int width() const { return _width; }
    int height() const { return _height; }
    bool hasBitmap() const { return _context != nullptr; }

    void updateFont(const std::string& name, double size, bool bold);
    const std::string& fontName() const { return _font.family(); }
    double fontSize() const { return _font.size(); }
    bool isBold() const { return _font.bold(); }
    // The font file the family resolves to now (for diagnostics and tests).
    std::string resolvedFontFile() { return _font.resolvedFile(); }

    void setTextAlign(TextAlign align) { _textAlign = align; }
    void setTextBaseline(TextBaseline baseline) { _textBaseline = baseline; }
    TextAlign textAlign() const { return _textAlign; }
    TextBaseline textBaseline() const { return _textBaseline; }

    void setFillStyle(float r, float g, float b, float a) { _fillStyle.setColor(r, g, b, a); }
    void setStrokeStyle(float r, float g, float b, float a) { _strokeStyle.setColor(r, g, b, a); }
    void setFillGradient(const CanvasGradient& gradient) { _fillStyle.setGradient(gradient); }
    void setStrokeGradient(const CanvasGradient& gradient) { _strokeStyle.setGradient(gradient); }
    void setLineWidth(float width) { _lineWidth = width; }
    void setLineCap(cairo_line_cap_t cap) { _lineCap = cap; }
    void setLineJoin(cairo_line_join_t join) { _lineJoin = join; }
    void setCompositeOperator(cairo_operator_t op) { _compositeOperator = op; }

    // Text is one line of code points; width is the advance, height ascent plus descent.
    Size measureText(const std::u32string& text);
    void fillText(const std::u32string& text, float x, float y, float maxWidth);
    void strokeText(const std::u32string& text, float x, float y, float maxWidth);

    void clearRect(float x, float y, float width, float height);
    void fillRect(float x, float y, float width, float height);

    void saveContext();
    void restoreContext();

    void beginPath() { _path.clear(); }
    void moveTo(float x, float y) { _path.moveTo(x, y); }
    void lineTo(float x, float y) { _path.lineTo(x, y); }
    void stroke();

    // The bitmap as r, g, b, a bytes, top row first, premultiplied or straight; `out` is
    // reused when it already has the right size. Empty without a bitmap.
    void copyPixels(Data& out, bool premultiplied) const;

private:
    std::unique_ptr<CanvasTextLayout> layoutText(const std::u32string& text);
    // Lays the text out, adds its outlines as the path and lets `paint` fill or stroke it.
    void drawText(const std::u32string& text, float x, float y, const std::function<void()>& paint);
    void textOrigin(const CanvasTextLayout& layout, float x, float y, double& originX, double& originY) const;
    void releaseContext();

    int _width = 0;
    int _height = 0;
    cairo_surface_t* _surface = nullptr;
    cairo_t* _context = nullptr;
    int _savedStates = 0;

    CanvasFont _font;
    CanvasPath _path;
    CanvasPaint _fillStyle;
    CanvasPaint _strokeStyle;
    TextAlign _textAlign = kTextAlignLeft;
    TextBaseline _textBaseline = kTextBaselineAlphabetic;
    float _lineWidth = 1.0f;
    cairo_line_cap_t _lineCap = CAIRO_LINE_CAP_BUTT;
    cairo_line_join_t _lineJoin = CAIRO_LINE_JOIN_MITER;
    cairo_operator_t _compositeOperator = CAIRO_OPERATOR_OVER;
};

}  // namespace kite
