/*
 * Small value types for positions, sizes, rectangles, insets and colours, which the views and
 * layers pass by copy. They are plain aggregates whose members default to zero, so Rect{} is an
 * empty rectangle and Color{} is fully transparent. Nothing here checks ranges; negative sizes or
 * colour components above 1 are kept as given.
 */
#pragma once

namespace kite {
namespace host {

// Plain geometry of the view layer, in points (doubles, as the platform keeps them).
struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct Size {
    double width = 0.0;
    double height = 0.0;
};

struct Rect {
    Point origin;
    Size size;

    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    // The left and top edges belong to the rectangle, the right and bottom ones do not: from x = 0
    // with width 50, 0 is inside and 50 is outside. Adjoining rectangles thus do not share a
    // point, and an empty one contains none.
    bool contains(Point point) const {
        return point.x >= origin.x && point.y >= origin.y && point.x < maxX() && point.y < maxY();
    }
};

struct EdgeInsets {
    double top = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
};

// Components from 0 to 1.
struct Color {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;

    // Red, green and blue run from 0 to 255 but alpha from 0 to 1: fromRgb(255, 51, 0) gives 1.0,
    // 0.2, 0.0 and is opaque. Values outside are not clamped.
    static Color fromRgb(int red, int green, int blue, double alpha = 1.0) {
        return Color{red / 255.0, green / 255.0, blue / 255.0, alpha};
    }
    static Color white() { return Color{1.0, 1.0, 1.0, 1.0}; }
    static Color black() { return Color{0.0, 0.0, 0.0, 1.0}; }
    static Color clear() { return Color{}; }
    static Color lightGray() { return Color{2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1.0}; }
    // Tests alpha alone, so black() is visible and clear() is not.
    bool isVisible() const { return alpha > 0.0; }
    // Compares the doubles exactly, so two colours that differ by a rounding error count as
    // different.
    bool operator==(const Color& other) const {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
    bool operator!=(const Color& other) const { return !(*this == other); }
};

}  // namespace host
}  // namespace kite
