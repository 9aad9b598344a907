#pragma once

#include <cstdint>
#include <vector>

#include "host/ui/Geometry.h"

typedef struct _cairo cairo_t;

namespace kite {
namespace host {

// A path of straight lines and rounded rectangles, as shape layers and masks use it.
class BezierPath {
public:
    // Corner bits of a rounded rectangle.
    static constexpr uint32_t kTopLeft = 1;
    static constexpr uint32_t kTopRight = 2;
    static constexpr uint32_t kBottomLeft = 4;
    static constexpr uint32_t kBottomRight = 8;
    static constexpr uint32_t kAllCorners = 15;

    static BezierPath roundedRect(const Rect& rect, uint32_t corners, double radius);
    static BezierPath line(Point from, Point to);

    void moveTo(Point point);
    void lineTo(Point point);
    // Traces the path into the context's current path, in the context's coordinates.
    void trace(cairo_t* context) const;
    bool isEmpty() const { return _elements.empty(); }

    // The rounded rectangle's corners (none for lines), so tests can tell which are round.
    uint32_t getRoundedCorners() const { return _roundedCorners; }
    double getCornerRadius() const { return _cornerRadius; }

private:
    struct Element {
        enum class Kind { Move, Line, Arc, Close } kind;
        Point point;
        double radius = 0.0;
        double startAngle = 0.0;
    };
    std::vector<Element> _elements;
    uint32_t _roundedCorners = 0;
    double _cornerRadius = 0.0;
};

}  // namespace host
}  // namespace kite
