#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/ui/GradientLayer.h"
#include "host/ui/ShapeLayer.h"
#include "host/ui/View.h"

namespace kite {
namespace sdk {

// What the SDK adds to every view: frame accessors, corner and border styling, gradient
// layers in the SDK's red, and the slide-in and slide-out of sub-pages.
class UIViewCategory {
public:
    static constexpr uint32_t kAllCorners = 0xFFFFFFFFu;
    // Border type bits.
    static constexpr uint32_t kBorderTop = 1;
    static constexpr uint32_t kBorderBottom = 2;
    static constexpr uint32_t kBorderLeft = 4;
    static constexpr uint32_t kBorderRight = 8;
    static constexpr double kSlideDuration = 0.5;

    static host::Color redStart() { return host::Color::fromRgb(213, 36, 42); }
    static host::Color redEnd() { return host::Color::fromRgb(155, 40, 45); }

    static double baseX(const host::View& view) { return view.getFrame().origin.x; }
    static double baseY(const host::View& view) { return view.getFrame().origin.y; }
    static double baseWidth(const host::View& view) { return view.getFrame().size.width; }
    static double baseHeight(const host::View& view) { return view.getFrame().size.height; }
    static double baseBottom(const host::View& view) { return baseY(view) + baseHeight(view); }
    static double baseRight(const host::View& view) { return baseX(view) + baseWidth(view); }

    // All bits: the layer's own rounding and clipping; else a mask over the current bounds
    // rounding the corners named (top-left 1, top-right 2, bottom-left 4, bottom-right 8).
    static void cornerTyper(host::View& view, uint32_t corners, double radius);
    // Type 0: the layer's border; else one line per bit, left, right, top, bottom in that order.
    static void borderForColor(host::View& view, const host::Color& color, double width, uint32_t type);
    static std::shared_ptr<host::ShapeLayer> addLineOriginPoint(host::Point from, host::Point to,
                                                                const host::Color& color, double width);
    static std::shared_ptr<host::GradientLayer> addGradientLayer(host::View& view, const host::Rect& rect,
                                                                 std::vector<host::Color> colors, host::Point start,
                                                                 host::Point end);
    static std::shared_ptr<host::GradientLayer> addHorizontalRedGradientLayer(host::View& view, const host::Rect& rect);
    static std::shared_ptr<host::GradientLayer> addVerticalRedGradientLayer(host::View& view, const host::Rect& rect);

    // Slides the view in from the parent's right edge; nothing when it already has a superview.
    static void presentSubView(host::View& parent, const std::shared_ptr<host::View>& view);
    // Slides the view out to the right and removes it once the slide ended.
    static void disMissView(host::View& view);
};

}  // namespace sdk
}  // namespace kite
