/*
 * Draws a path with fill and outline, or uses it to clip a context. Both ways shift the context to
 * the frame's origin before tracing, so path coordinates start there.
 */
#include "host/ui/ShapeLayer.h"

#include <cairo.h>

namespace kite {
namespace host {

void ShapeLayer::setPath(BezierPath path) {
    _path = std::move(path);
    changed();
}

void ShapeLayer::setStrokeColor(const Color& color) {
    _strokeColor = color;
    changed();
}

void ShapeLayer::setFillColor(const Color& color) {
    _fillColor = color;
    changed();
}

void ShapeLayer::setLineWidth(double width) {
    _lineWidth = width;
    changed();
}

void ShapeLayer::clip(cairo_t* context) const {
    cairo_translate(context, getFrame().origin.x, getFrame().origin.y);
    _path.trace(context);
    // Cairo stores path points already transformed, so moving back does not shift the path.
    // Restoring a saved state after the clip would undo the clip too; it lasts until the caller
    // restores.
    cairo_translate(context, -getFrame().origin.x, -getFrame().origin.y);
    cairo_clip(context);
}

void ShapeLayer::drawContents(cairo_t* context) const {
    if (_path.isEmpty()) return;
    cairo_save(context);
    cairo_translate(context, getFrame().origin.x, getFrame().origin.y);
    _path.trace(context);
    if (_fillColor.isVisible()) {
        cairo_set_source_rgba(context, _fillColor.red, _fillColor.green, _fillColor.blue, _fillColor.alpha);
        // The path is kept for the stroke, which goes over the fill: half of the line width lies
        // on either side of the path.
        cairo_fill_preserve(context);
    }
    if (_strokeColor.isVisible() && _lineWidth > 0.0) {
        cairo_set_source_rgba(context, _strokeColor.red, _strokeColor.green, _strokeColor.blue, _strokeColor.alpha);
        cairo_set_line_width(context, _lineWidth);
        cairo_stroke_preserve(context);
    }
    // The current path is not part of what cairo_restore brings back, so it is cleared here.
    cairo_new_path(context);
    cairo_restore(context);
}

}  // namespace host
}  // namespace kite
