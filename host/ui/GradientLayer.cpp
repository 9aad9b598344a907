/*
 * Paints a linear gradient of evenly spread colours over the layer's frame with Cairo. The setters
 * store a value and then call changed(); drawContents() builds the pattern afresh from the stored
 * values on each draw, so there is no cached pattern to invalidate.
 */
#include "host/ui/GradientLayer.h"

#include <cairo.h>

namespace kite {
namespace host {

void GradientLayer::setColors(std::vector<Color> colors) {
    _colors = std::move(colors);
    changed();
}

void GradientLayer::setStartPoint(Point point) {
    _startPoint = point;
    changed();
}

void GradientLayer::setEndPoint(Point point) {
    _endPoint = point;
    changed();
}

void GradientLayer::drawContents(cairo_t* context) const {
    // Without colours the layer paints nothing here.
    if (_colors.empty()) return;
    const Rect& frame = getFrame();
    // Turns the unit points into the coordinates the frame is in. For a frame at (100, 50) of 200
    // by 80, the default points (0.5, 0) and (0.5, 1) give a line from (200, 50) to (200, 130).
    cairo_pattern_t* pattern =
        cairo_pattern_create_linear(frame.origin.x + _startPoint.x * frame.size.width,
                                    frame.origin.y + _startPoint.y * frame.size.height,
                                    frame.origin.x + _endPoint.x * frame.size.width,
                                    frame.origin.y + _endPoint.y * frame.size.height);
    // The number of gaps between colours: three colours get the offsets 0, 0.5 and 1. A single
    // colour uses 1 to avoid 0 / 0 and sits at offset 0.
    const double steps = _colors.size() > 1 ? static_cast<double>(_colors.size() - 1) : 1.0;
    for (size_t i = 0; i < _colors.size(); ++i) {
        const Color& c = _colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, static_cast<double>(i) / steps, c.red, c.green, c.blue, c.alpha);
    }
    // Fills the parts of the frame beyond the two points with the nearest end colour; a linear
    // pattern's default mode pads too, but the layer relies on it.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // Saving and restoring keeps the gradient from staying behind as the caller's source.
    cairo_save(context);
    cairo_rectangle(context, frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    cairo_set_source(context, pattern);
    cairo_fill(context);
    cairo_restore(context);
    // The context took its own reference in cairo_set_source(), so the one from the creation has
    // to be dropped here or the pattern leaks.
    cairo_pattern_destroy(pattern);
}

}  // namespace host
}  // namespace kite
