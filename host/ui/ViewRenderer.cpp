/*
 * Paints view trees into cairo surfaces and returns them as images. For a view, the shadow comes
 * first, then the clipped background, layer, content and subviews, and the border last. Cairo's
 * state is saved and restored around each view, so its shift and clip do not reach its siblings.
 * Both image makers prepare a scaled surface and then run the same recursive painter.
 */
#include "host/ui/ViewRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "host/ui/BezierPath.h"
#include "host/ui/ShapeLayer.h"
#include "host/ui/Window.h"

namespace kite {
namespace host {

namespace {
void roundedBounds(cairo_t* context, const View& view, double inset) {
    const Size size = view.getFrame().size;
    const Rect rect{Point{inset, inset}, Size{size.width - 2.0 * inset, size.height - 2.0 * inset}};
    // The radius shrinks with the inset to keep the corners concentric: radius 10 with inset 1
    // gives 9. This just lays the path; the caller fills, strokes or clips with it.
    BezierPath::roundedRect(rect, BezierPath::kAllCorners, view.getLayer().getCornerRadius() - inset).trace(context);
}

void setSource(cairo_t* context, const Color& color) {
    cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
}
}  // namespace

void ViewRenderer::clipToShape(cairo_t* context, const View& view) {
    // Cairo clips can only shrink, so the caller must save the state before this call and restore
    // it afterwards. With both a mask and bounds clipping, what shows is their overlap.
    const Layer& layer = view.getLayer();
    if (layer.getMask()) layer.getMask()->clip(context);
    if (layer.getMasksToBounds()) {
        roundedBounds(context, view, 0.0);
        cairo_clip(context);
    }
}

void ViewRenderer::dropShadow(cairo_t* context, const View& view) {
    const Layer& layer = view.getLayer();
    // A layer that clips to its bounds clips its shadow away too.
    if (layer.getShadowOpacity() <= 0.0 || layer.getMasksToBounds() || !layer.getShadowColor().isVisible()) return;
    const Size size = view.getFrame().size;
    const Size offset = layer.getShadowOffset();
    const Color& colour = layer.getShadowColor();
    // The blur as rings of falling strength around the offset shape.
    const int rings = std::max(1, static_cast<int>(std::ceil(layer.getShadowRadius())));
    // The opacity is shared out among the rings: radius 4 and opacity 0.4 with a solid colour give
    // 4 rings of 0.1. They are filled shapes laid over one another, so the shadow is strongest in
    // the middle and fades outwards. Radius 0 still gives one ring, which avoids a division by
    // zero.
    const double strength = colour.alpha * layer.getShadowOpacity() / rings;
    cairo_save(context);
    cairo_set_source_rgba(context, colour.red, colour.green, colour.blue, strength);
    for (int ring = rings; ring >= 1; --ring) {
        // With radius 4 the spreads are 4, 3, 2 and 1, and half of each is added on every side.
        const double spread = layer.getShadowRadius() * ring / rings;
        const Rect rect{Point{offset.width - spread / 2.0, offset.height - spread / 2.0},
                        Size{size.width + spread, size.height + spread}};
        BezierPath::roundedRect(rect, BezierPath::kAllCorners, layer.getCornerRadius() + spread / 2.0).trace(context);
        cairo_fill(context);
    }
    cairo_restore(context);
}

void ViewRenderer::fillBackground(cairo_t* context, const View& view) {
    if (!view.getBackgroundColor().isVisible()) return;
    roundedBounds(context, view, 0.0);
    setSource(context, view.getBackgroundColor());
    cairo_fill(context);
}

void ViewRenderer::strokeBorder(cairo_t* context, const View& view) {
    const Layer& layer = view.getLayer();
    if (layer.getBorderWidth() <= 0.0 || !layer.getBorderColor().isVisible()) return;
    // A stroke lies half on either side of its path, so a border of 4 is traced 2 inside the edge
    // and covers 0 to 4.
    roundedBounds(context, view, layer.getBorderWidth() / 2.0);
    setSource(context, layer.getBorderColor());
    cairo_set_line_width(context, layer.getBorderWidth());
    cairo_stroke(context);
}

void ViewRenderer::render(cairo_t* context, const View& view) {
    // Returning here skips the subviews too.
    if (view.isHidden() || view.getAlpha() <= 0.01) return;
    const Rect frame = view.getFrame();
    cairo_save(context);
    cairo_translate(context, frame.origin.x, frame.origin.y);
    const bool translucent = view.getAlpha() < 1.0;
    // The subtree is painted into a group and blended once. Applying alpha view by view would let
    // overlapping subviews show through one another. Nested values multiply: 0.5 inside 0.5 shows
    // at 0.25.
    if (translucent) cairo_push_group(context);
    dropShadow(context, view);
    // This inner save holds the clip and the scroll shift. The shadow is drawn before it so as not
    // to be clipped, and the border after its restore, so it covers the subviews and does not
    // scroll.
    cairo_save(context);
    clipToShape(context, view);
    fillBackground(context, view);
    view.getLayer().render(context);
    const Point origin = view.getBounds().origin;
    // The background and layer stay put while content and subviews scroll: with an offset of 120,
    // content at y 120 meets the top edge.
    cairo_translate(context, -origin.x, -origin.y);
    view.drawContent(context);
    for (const auto& subview : view.getSubviews()) render(context, *subview);
    cairo_restore(context);
    strokeBorder(context, view);
    if (translucent) {
        cairo_pop_group_to_source(context);
        cairo_paint_with_alpha(context, view.getAlpha());
    }
    cairo_restore(context);
}

std::shared_ptr<Image> ViewRenderer::renderWindows(const std::vector<Window*>& windows, Size size, double scale) {
    // Rounds to the nearest pixel: 375.3 points at scale 2 are 750.6, giving 751.
    const int width = static_cast<int>(size.width * scale + 0.5);
    const int height = static_cast<int>(size.height * scale + 0.5);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* context = cairo_create(surface);
    cairo_scale(context, scale, scale);
    // Later windows cover earlier ones.
    for (const Window* window : windows) render(context, *window);
    cairo_destroy(context);
    // Finishes pending drawing before the pixels are read.
    cairo_surface_flush(surface);
    auto image = Image::fromSurface(surface, scale);
    cairo_surface_destroy(surface);
    return image;
}

std::shared_ptr<Image> ViewRenderer::renderView(const View& view, double scale, bool opaque) {
    const Size size = view.getFrame().size;
    // A view without size still gives an image of one pixel.
    const int width = std::max(1, static_cast<int>(size.width * scale + 0.5));
    const int height = std::max(1, static_cast<int>(size.height * scale + 0.5));
    cairo_surface_t* surface =
        cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* context = cairo_create(surface);
    if (opaque) {
        // RGB24 has no alpha, so unpainted parts would come out black without this white base.
        cairo_set_source_rgb(context, 1.0, 1.0, 1.0);
        cairo_paint(context);
    }
    cairo_scale(context, scale, scale);
    // The view at its own origin, as its layer renders itself.
    cairo_translate(context, -view.getFrame().origin.x, -view.getFrame().origin.y);
    // A hidden view leaves just the blank surface.
    render(context, view);
    cairo_destroy(context);
    cairo_surface_flush(surface);
    auto image = Image::fromSurface(surface, scale);
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace host
}  // namespace kite
