/*
 * Styles views through their layers and slides sub-pages in and out. The helpers keep no state of
 * their own: corners, borders and gradients live on the view's layer, and border lines and
 * gradients are added as new sublayers on each call, so repeated calls stack up. Sizes are read at
 * the time of the call. The two slide methods mirror each other, both placing the view by its
 * parent's width.
 */
#include "publisher-sdk/view/UIViewCategory.h"

namespace kite {
namespace sdk {

using host::Color;
using host::Point;
using host::Rect;
using host::Size;
using host::View;

void UIViewCategory::cornerTyper(View& view, uint32_t corners, double radius) {
    if (corners == kAllCorners) {
        view.getLayer().setCornerRadius(radius);
        view.getLayer().setMasksToBounds(true);
        return;
    }
    // Made once over today's bounds: it does not follow later size changes.
    auto mask = std::make_shared<host::ShapeLayer>();
    mask->setFrame(view.getBounds());
    // The path is in the mask's own coordinates, hence the zero origin with the view's size.
    mask->setPath(host::BezierPath::roundedRect(Rect{Point{}, view.getFrame().size}, corners, radius));
    view.getLayer().setMask(mask);
}

void UIViewCategory::borderForColor(View& view, const Color& color, double width, uint32_t type) {
    if (type == 0) {
        view.getLayer().setBorderWidth(width);
        view.getLayer().setBorderColor(color);
        return;
    }
    const double w = view.getFrame().size.width;
    const double h = view.getFrame().size.height;
    struct Edge {
        uint32_t bit;
        Point from, to;
    };
    // The table's order is the order in which the lines are added. Type 5 is 1 + 4, so it adds the
    // left line and then the top one.
    const Edge edges[] = {{kBorderLeft, {0, 0}, {0, h}},
                          {kBorderRight, {w, 0}, {w, h}},
                          {kBorderTop, {0, 0}, {w, 0}},
                          {kBorderBottom, {0, h}, {w, h}}};
    for (const Edge& edge : edges) {
        if ((type & edge.bit) != 0) view.getLayer().addSublayer(addLineOriginPoint(edge.from, edge.to, color, width));
    }
}

// Builds the line without attaching it; the caller adds it to a layer, whose coordinates the
// points are given in. The clear fill leaves just the stroke to be seen.
std::shared_ptr<host::ShapeLayer> UIViewCategory::addLineOriginPoint(Point from, Point to, const Color& color,
                                                                     double width) {
    auto line = std::make_shared<host::ShapeLayer>();
    line->setPath(host::BezierPath::line(from, to));
    line->setStrokeColor(color);
    line->setLineWidth(width);
    line->setFillColor(Color::clear());
    return line;
}

// The gradient is added above the sublayers already there, so content that should lie over it must
// be added later. Its frame is fixed to the rect given here.
std::shared_ptr<host::GradientLayer> UIViewCategory::addGradientLayer(View& view, const Rect& rect,
                                                                      std::vector<Color> colors, Point start,
                                                                      Point end) {
    auto gradient = std::make_shared<host::GradientLayer>();
    gradient->setFrame(rect);
    gradient->setColors(std::move(colors));
    gradient->setStartPoint(start);
    gradient->setEndPoint(end);
    view.getLayer().addSublayer(gradient);
    return gradient;
}

std::shared_ptr<host::GradientLayer> UIViewCategory::addHorizontalRedGradientLayer(View& view, const Rect& rect) {
    // Start and end are fractions of the layer, not points: 0 to 1 in x spans its full width at
    // any size.
    return addGradientLayer(view, rect, {redStart(), redEnd()}, Point{0, 0}, Point{1, 0});
}

std::shared_ptr<host::GradientLayer> UIViewCategory::addVerticalRedGradientLayer(View& view, const Rect& rect) {
    return addGradientLayer(view, rect, {redStart(), redEnd()}, Point{0, 0}, Point{0, 1});
}

void UIViewCategory::presentSubView(View& parent, const std::shared_ptr<View>& view) {
    if (!view || view->getSuperview() != nullptr) return;
    const double parentWidth = parent.getFrame().size.width;
    const Size size = view->getFrame().size;
    // Placed just outside the parent before it is added, so it does not appear at its old position
    // first. With a parent 320 wide and a view 300 wide, it slides from x 320 to x 20, at y 0.
    view->setFrame(Rect{Point{parentWidth, 0}, size});
    parent.addSubview(view);
    // The block captures locals by reference, which relies on it being run before this method
    // returns.
    View::animate(kSlideDuration, [&] { view->setFrame(Rect{Point{parentWidth - size.width, 0}, size}); });
}

void UIViewCategory::disMissView(View& view) {
    View* parent = view.getSuperview();
    if (parent == nullptr) return;
    const Size size = view.getFrame().size;
    // Needs a view owned by a shared_ptr. The weak reference lets the view go during the slide, in
    // which case there is nothing left to remove.
    std::weak_ptr<View> slid = view.shared_from_this();
    View::animate(
        kSlideDuration, [&] { view.setFrame(Rect{Point{parent->getFrame().size.width, 0}, size}); },
        [slid](bool) {
            if (auto gone = slid.lock()) gone->removeFromSuperview();
        });
}

}  // namespace sdk
}  // namespace kite
