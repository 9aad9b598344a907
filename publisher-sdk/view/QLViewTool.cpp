/*
 * Draws plain and gradient images with cairo. Each method paints on an image surface of its own,
 * makes a scale 1 image from it and then releases the cairo objects it created. Only the size of
 * the given rect matters; its origin is ignored.
 */
#include "publisher-sdk/view/QLViewTool.h"

#include <algorithm>
#include <cairo.h>

#include "host/ui/BezierPath.h"

namespace kite {
namespace sdk {

namespace {
// Rounds to the nearest whole pixel but never below 1: 10.4 gives 10, 10.5 gives 11 and 0 gives 1,
// so an empty rect still yields an image.
int pixels(double points) { return std::max(1, static_cast<int>(points + 0.5)); }
}  // namespace

std::shared_ptr<host::Image> QLViewTool::imageWithColor(const host::Color& color, const host::Rect& rect, int radius) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels(rect.size.width), pixels(rect.size.height));
    cairo_t* context = cairo_create(surface);
    const host::Rect bounds{host::Point{}, rect.size};
    if (radius > 0) {
        host::BezierPath::roundedRect(bounds, host::BezierPath::kAllCorners, radius).trace(context);
    } else {
        cairo_rectangle(context, 0, 0, rect.size.width, rect.size.height);
    }
    cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
    cairo_fill(context);
    cairo_destroy(context);
    auto image = host::Image::fromSurface(surface, 1.0);
    cairo_surface_destroy(surface);
    return image;
}

std::shared_ptr<host::Image> QLViewTool::createGradientImageWithRect(const host::Rect& rect,
                                                                    const std::vector<host::Color>& colors) {
    // This format has no alpha, so a translucent colour blends with the black the surface starts
    // with.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels(rect.size.width), pixels(rect.size.height));
    cairo_t* context = cairo_create(surface);
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 0, rect.size.width, 0);
    // Spreads the stops evenly: three colours give 2 steps and offsets 0, 0.5 and 1. A single
    // colour divides by 1 instead of 0.
    const double steps = colors.size() > 1 ? static_cast<double>(colors.size() - 1) : 1.0;
    for (size_t i = 0; i < colors.size(); ++i) {
        const host::Color& c = colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, i / steps, c.red, c.green, c.blue, c.alpha);
    }
    // Padding covers pixels past the last stop, as when a width of 10.5 becomes 11 pixels, and
    // lets a single colour fill the image.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(context, pattern);
    cairo_paint(context);
    cairo_pattern_destroy(pattern);
    cairo_destroy(context);
    auto image = host::Image::fromSurface(surface, 1.0);
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace sdk
}  // namespace kite
