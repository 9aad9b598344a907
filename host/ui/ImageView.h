#pragma once

#include <memory>

#include "host/ui/Image.h"
#include "host/ui/View.h"

namespace kite {
namespace host {

// Shows an image scaled to its bounds.
class ImageView : public View {
public:
    explicit ImageView(Rect frame = Rect{});
    explicit ImageView(std::shared_ptr<Image> image);
    std::string getKind() const override { return "UIImageView"; }
    void describe(Attributes& attributes) const override;

    const std::shared_ptr<Image>& getImage() const { return _image; }
    void setImage(std::shared_ptr<Image> image);

    Size getIntrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void drawContent(cairo_t* context) const override;

    // Draws an image into a rect of the context.
    static void drawImage(cairo_t* context, const Image& image, const Rect& rect);

private:
    std::shared_ptr<Image> _image;
};

}  // namespace host
}  // namespace kite
