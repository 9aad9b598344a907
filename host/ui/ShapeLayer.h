#pragma once

#include "host/ui/BezierPath.h"
#include "host/ui/Layer.h"

namespace kite {
namespace host {

// A path filled and stroked in the layer's frame (path coordinates are the frame's).
class ShapeLayer : public Layer {
public:
    const char* getKind() const override { return "CAShapeLayer"; }

    const BezierPath& getPath() const { return _path; }
    void setPath(BezierPath path);
    const Color& getStrokeColor() const { return _strokeColor; }
    void setStrokeColor(const Color& color);
    const Color& getFillColor() const { return _fillColor; }
    void setFillColor(const Color& color);
    double getLineWidth() const { return _lineWidth; }
    void setLineWidth(double width);

    // Clips the context to the path, placed at the frame's origin.
    void clip(cairo_t* context) const;

protected:
    void drawContents(cairo_t* context) const override;

private:
    BezierPath _path;
    Color _strokeColor = Color::clear();
    Color _fillColor = Color::black();
    double _lineWidth = 1.0;
};

}  // namespace host
}  // namespace kite
