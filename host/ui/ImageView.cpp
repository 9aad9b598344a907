/*
 * Draws an image stretched over the view's bounds and reports the image's size in points for
 * layout. Constructors, setter, sizing and drawing share one image pointer, which may be null;
 * drawing then does nothing.
 */
#include "host/ui/ImageView.h"

#include <cairo.h>

namespace kite {
namespace host {

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(std::shared_ptr<Image> image) : View(Rect{}), _image(std::move(image)) {
    // An image view starts at its image's size and lets touches through to its superview.
    if (_image) setFrame(Rect{Point{}, _image->getSize()});
    setUserInteractionEnabled(false);
}

void ImageView::describe(Attributes& attributes) const {
    attributes.emplace_back("image", _image ? _image->getName() : std::string());
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    _image = std::move(image);
    changed();
}

// Without an image both sides are -1, whereas sizeThatFits then hands back the offered size.
Size ImageView::getIntrinsicContentSize() const { return _image ? _image->getSize() : Size{-1.0, -1.0}; }

Size ImageView::sizeThatFits(Size size) const { return _image ? _image->getSize() : size; }

void ImageView::drawContent(cairo_t* context) const {
    if (_image) drawImage(context, *_image, getBounds());
}

void ImageView::drawImage(cairo_t* context, const Image& image, const Rect& rect) {
    // A zero scale would put the cairo context into an error state, and a zero pixel size would
    // divide by zero below.
    if (image.getPixelWidth() <= 0 || image.getPixelHeight() <= 0 || rect.size.width <= 0 || rect.size.height <= 0) {
        return;
    }
    cairo_save(context);
    cairo_translate(context, rect.origin.x, rect.origin.y);
    // Maps pixels to the rect: 200 by 100 pixels in a 100 by 50 rect give 0.5 both ways. The
    // image's own scale plays no part.
    cairo_scale(context, rect.size.width / image.getPixelWidth(), rect.size.height / image.getPixelHeight());
    cairo_set_source_surface(context, image.getSurface(), 0.0, 0.0);
    cairo_paint(context);
    cairo_restore(context);
}

}  // namespace host
}  // namespace kite
