#pragma once

#include "foundation/Data.h"
#include "foundation/math/Size.h"

#include <functional>
#include <memory>
#include <string>

namespace kite {

class CanvasGradient;
class CanvasRenderingContext2DImpl;

// The script-visible 2D context of an offscreen canvas: it keeps the properties scripts
// set and read, draws through its implementation into an RGBA bitmap, and hands the
// bitmap (straight alpha unless asked for premultiplied, top row first) to a callback.
//
// Drawing calls only mark the bitmap as changed; `flush` delivers it once for the whole
// batch of calls since the last delivery. The script bindings flush before script reads
// the pixels and at the end of each script frame.
class CanvasRenderingContext2D {
public:
    using CanvasBufferUpdatedCallback = std::function<void(const Data&)>;

    CanvasRenderingContext2D(float width, float height);
    ~CanvasRenderingContext2D();
    CanvasRenderingContext2D(const CanvasRenderingContext2D&) = delete;
    CanvasRenderingContext2D& operator=(const CanvasRenderingContext2D&) = delete;

    // A size change recreates the bitmap, empty, at once.
    void setWidth(float width);
    void setHeight(float height);
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }

    // Each setter ignores values a browser would ignore, so the getter keeps the last
    // value that took effect.
    void setLineWidth(float lineWidth);
    void setLineCap(const std::string& lineCap);
    void setLineJoin(const std::string& lineJoin);
    void setFont(const std::string& font);
    void setTextAlign(const std::string& textAlign);
    void setTextBaseline(const std::string& textBaseline);
    void setFillStyle(const std::string& fillStyle);
    void setStrokeStyle(const std::string& strokeStyle);
    // Gradients are copied: stops added afterwards do not change this style.
    void setFillStyle(const CanvasGradient& gradient);
    void setStrokeStyle(const CanvasGradient& gradient);
    void setGlobalCompositeOperation(const std::string& operation);

    float getLineWidth() const { return _lineWidth; }
    const std::string& getLineCap() const { return _lineCap; }
    const std::string& getLineJoin() const { return _lineJoin; }
    const std::string& getFont() const { return _font; }
    const std::string& getTextAlign() const { return _textAlign; }
    const std::string& getTextBaseline() const { return _textBaseline; }
    const std::string& getFillStyle() const { return _fillStyle; }
    const std::string& getStrokeStyle() const { return _strokeStyle; }
    const std::string& getGlobalCompositeOperation() const { return _globalCompositeOperation; }

    void clearRect(float x, float y, float width, float height);
    void fillRect(float x, float y, float width, float height);
    void fillText(const std::string& text, float x, float y, float maxWidth = -1.0f);
    void strokeText(const std::string& text, float x, float y, float maxWidth = -1.0f);
    // Width is the advance of the text, height the font's ascent plus descent.
    Size measureText(const std::string& text);

    void beginPath();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void stroke();
    void save();
    void restore();

    // The caller owns the new gradient.
    CanvasGradient* createLinearGradient(float x0, float y0, float x1, float y1);

    // Present for scripts; they have no effect.
    void closePath() {}
    void fill() {}
    void rect(float x, float y, float width, float height) {}
    void fillImageData(const Data& imageData, float imageWidth, float imageHeight, float offsetX, float offsetY) {}
    void translate(float x, float y) {}
    void scale(float x, float y) {}
    void rotate(float angle) {}
    void transform(float a, float b, float c, float d, float e, float f) {}
    void setTransform(float a, float b, float c, float d, float e, float f) {}

    void setCanvasBufferUpdatedCallback(CanvasBufferUpdatedCallback callback);
    void setPremultiply(bool premultiply);

    // Hands the bitmap to the callback when it changed since the last hand-over.
    void flush();
    bool hasPendingChanges() const { return _bitmapChanged; }

    CanvasRenderingContext2DImpl& impl() { return *_impl; }

private:
    void refreshBitmap();
    void markChanged() { _bitmapChanged = true; }
    bool prepareText(const std::string& text, const char* caller, std::u32string& out);

    float _width;
    float _height;
    float _lineWidth = 1.0f;
    std::string _lineJoin = "miter";
    std::string _lineCap = "butt";
    std::string _font;
    std::string _textAlign = "start";
    std::string _textBaseline = "alphabetic";
    std::string _fillStyle = "#000";
    std::string _strokeStyle = "#000";
    std::string _globalCompositeOperation = "source-over";

    CanvasBufferUpdatedCallback _canvasBufferUpdatedCallback;
    std::unique_ptr<CanvasRenderingContext2DImpl> _impl;
    bool _isBufferSizeDirty = true;
    bool _premultiply = false;
    bool _bitmapChanged = false;
    Data _delivery;
};

}  // namespace kite
