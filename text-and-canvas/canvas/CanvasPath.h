#pragma once

#include <cairo.h>

#include <vector>

namespace kite {

// The current path of a canvas, kept apart from the cairo context so that filling
// rectangles or drawing text never disturbs it and a stroke leaves it in place.
class CanvasPath {
public:
    void clear() { _segments.clear(); }
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    bool isEmpty() const { return _segments.empty(); }

    // Replaces the context's path with this one.
    void replay(cairo_t* cr) const;

private:
    struct Segment {
        bool move;
        double x;
        double y;
    };

    std::vector<Segment> _segments;
};

}  // namespace kite
