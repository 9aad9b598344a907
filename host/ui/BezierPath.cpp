#include "host/ui/BezierPath.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace kite {
namespace host {

BezierPath BezierPath::roundedRect(const Rect& rect, uint32_t corners, double radius) {
    BezierPath path;
    const double r = std::max(0.0, std::min(radius, std::min(rect.size.width, rect.size.height) / 2.0));
    const double left = rect.origin.x, top = rect.origin.y, right = rect.maxX(), bottom = rect.maxY();
    auto corner = [&](uint32_t bit, Point sharp, Point centre, double startAngle) {
        if ((corners & bit) != 0 && r > 0.0) {
            path._elements.push_back({Element::Kind::Arc, centre, r, startAngle});
        } else {
            path._elements.push_back({path._elements.empty() ? Element::Kind::Move : Element::Kind::Line, sharp});
        }
    };
    // Clockwise from the top-left corner, each arc a quarter turn.
    corner(kTopLeft, {left, top}, {left + r, top + r}, M_PI);
    corner(kTopRight, {right, top}, {right - r, top + r}, -M_PI / 2.0);
    corner(kBottomRight, {right, bottom}, {right - r, bottom - r}, 0.0);
    corner(kBottomLeft, {left, bottom}, {left + r, bottom - r}, M_PI / 2.0);
    path._elements.push_back({Element::Kind::Close, {}});
    path._roundedCorners = r > 0.0 ? (corners & kAllCorners) : 0;
    path._cornerRadius = r;
    return path;
}

BezierPath BezierPath::line(Point from, Point to) {
    BezierPath path;
    path.moveTo(from);
    path.lineTo(to);
    return path;
}

void BezierPath::moveTo(Point point) { _elements.push_back({Element::Kind::Move, point}); }

void BezierPath::lineTo(Point point) { _elements.push_back({Element::Kind::Line, point}); }

void BezierPath::trace(cairo_t* context) const {
    cairo_new_path(context);
    for (const Element& element : _elements) {
        switch (element.kind) {
            case Element::Kind::Move: cairo_move_to(context, element.point.x, element.point.y); break;
            case Element::Kind::Line: cairo_line_to(context, element.point.x, element.point.y); break;
            case Element::Kind::Arc:
                cairo_arc(context, element.point.x, element.point.y, element.radius, element.startAngle,
                          element.startAngle + M_PI / 2.0);
                break;
            case Element::Kind::Close: cairo_close_path(context); break;
        }
    }
}

}  // namespace host
}  // namespace kite
