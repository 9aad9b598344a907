/*
 * Stores what a layer looks like and draws a tree of layers. Each setter ends in changed(), which
 * moves the global screen revision on, even when the value is the same as before. render applies
 * none of the frame, corner, border, shadow or mask values itself; a subclass places its content
 * in drawContents.
 */
#include "host/ui/Layer.h"

#include <cairo.h>

#include "host/ui/ScreenRevision.h"
#include "host/ui/ShapeLayer.h"

namespace kite {
namespace host {

void Layer::changed() { ScreenRevision::bump(); }

void Layer::setFrame(const Rect& frame) {
    _frame = frame;
    changed();
}

void Layer::setCornerRadius(double radius) {
    _cornerRadius = radius;
    changed();
}

void Layer::setMasksToBounds(bool masks) {
    _masksToBounds = masks;
    changed();
}

void Layer::setBorderWidth(double width) {
    _borderWidth = width;
    changed();
}

void Layer::setBorderColor(const Color& color) {
    _borderColor = color;
    changed();
}

void Layer::setShadowColor(const Color& color) {
    _shadowColor = color;
    changed();
}

void Layer::setShadowOpacity(double opacity) {
    _shadowOpacity = opacity;
    changed();
}

void Layer::setShadowOffset(Size offset) {
    _shadowOffset = offset;
    changed();
}

void Layer::setShadowRadius(double radius) {
    _shadowRadius = radius;
    changed();
}

void Layer::setMask(std::shared_ptr<ShapeLayer> mask) {
    _mask = std::move(mask);
    changed();
}

// Null is dropped here because render dereferences the sublayers unchecked.
void Layer::addSublayer(std::shared_ptr<Layer> layer) {
    if (!layer) return;
    _sublayers.push_back(std::move(layer));
    changed();
}

void Layer::removeAllSublayers() {
    _sublayers.clear();
    changed();
}

// Sublayers draw in the order they were added, later ones on top. The context is not moved to this
// layer's frame, so nested frames do not add up.
void Layer::render(cairo_t* context) const {
    drawContents(context);
    for (const auto& sublayer : _sublayers) sublayer->render(context);
}

}  // namespace host
}  // namespace kite
