#include "text-and-canvas/canvas/CanvasPath.h"

namespace kite {

void CanvasPath::moveTo(double x, double y) {
    _segments.push_back(Segment{true, x, y});
}

// A line with no point before it only sets the start point, as in browsers.
void CanvasPath::lineTo(double x, double y) {
    _segments.push_back(Segment{_segments.empty(), x, y});
}

void CanvasPath::replay(cairo_t* cr) const {
    cairo_new_path(cr);
    for (const Segment& segment : _segments) {
        if (segment.move) {
            cairo_move_to(cr, segment.x, segment.y);
        } else {
            cairo_line_to(cr, segment.x, segment.y);
        }
    }
}

}  // namespace kite
