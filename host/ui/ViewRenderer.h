#pragma once

#include <memory>
#include <vector>

#include "host/ui/Image.h"
#include "host/ui/View.h"

typedef struct _cairo cairo_t;

namespace kite {
namespace host {

class Window;

// Draws views with cairo: shadow, background (rounded by the layer's corner radius), the layer's
// sublayers, the view's own content, its subviews, then the border, all clipped by the
// layer's mask or, when it masks to bounds, its rounded bounds.
class ViewRenderer {
public:
    // The view and its subviews, the context placed at the view's superview's origin.
    static void render(cairo_t* context, const View& view);
    // The windows, lowest level first, over a transparent screen of the size in points
    // at the scale (pixels per point).
    static std::shared_ptr<Image> renderWindows(const std::vector<Window*>& windows, Size size, double scale);
    // The view alone at its own size (a snapshot of its layer), on white when opaque.
    static std::shared_ptr<Image> renderView(const View& view, double scale, bool opaque);

private:
    static void clipToShape(cairo_t* context, const View& view);
    static void dropShadow(cairo_t* context, const View& view);
    static void fillBackground(cairo_t* context, const View& view);
    static void strokeBorder(cairo_t* context, const View& view);
};

}  // namespace host
}  // namespace kite
