/*
 * Arranges a button's image and title through edge insets, and fills a button's image from the
 * network. The layout is worked out from the current image and title sizes, so it has to be called
 * again after either changes. Loading goes through one cache shared by all buttons.
 */
#include "publisher-sdk/view/UIButtonTool.h"

namespace kite {
namespace sdk {

QLNetPictureCache& UIButtonTool::cache() {
    // Kept for the life of the process: its queue may still hold work at exit.
    static QLNetPictureCache* pictures = new QLNetPictureCache();
    return *pictures;
}

void UIButtonTool::layoutButtonWithEdgeInsetsStyle(host::Button& button, uint32_t style, double space) {
    const auto image = button.getCurrentImage();
    const host::Size imageSize = image ? image->getSize() : host::Size{};
    const host::Size label = button.getTitleLabel().getIntrinsicContentSize();
    const double iw = imageSize.width, ih = imageSize.height;
    // A negative intrinsic size counts as zero, so it cannot turn the direction of an inset.
    const double lw = std::max(0.0, label.width), lh = std::max(0.0, label.height);
    // Image and title each move by half the space, which together makes the whole gap.
    const double s = space / 2.0;
    host::EdgeInsets title;
    host::EdgeInsets picture;
    switch (style) {
        case ImageTop:
            // With a 20 by 20 image, a 40 by 16 title and space 8, s is 4: the title gets {0, -20,
            // -24, 0} and the image {-20, 0, 0, -40}.
            title = {0, -iw, -ih - s, 0};
            picture = {-lh - s, 0, 0, -lw};
            break;
        case ImageLeft:
            title = {0, s, 0, -s};
            picture = {0, -s, 0, s};
            break;
        case ImageBottom:
            title = {-ih - s, -iw, 0, 0};
            picture = {0, 0, -lh - s, -lw};
            break;
        case ImageRight:
            // The image to the right of the title: each swaps over the other's width.
            title = {0, -iw - s, 0, iw + s};
            picture = {0, lw + s, 0, -lw - s};
            break;
        default:
            // An unknown style still applies default insets below, replacing an earlier
            // arrangement.
            break;
    }
    button.setTitleEdgeInsets(title);
    button.setImageEdgeInsets(picture);
}

void UIButtonTool::loadPicture(const std::shared_ptr<host::Button>& button, const std::string& address,
                               std::shared_ptr<host::Image> placeholder, uint32_t state, Completion completion) {
    if (!button) return;
    if (placeholder) button->setImage(std::move(placeholder), state);
    // Held weakly, so a pending download does not keep the button alive; once it is gone, neither
    // the picture nor the completion is delivered.
    std::weak_ptr<host::Button> target = button;
    cache().load(address, [target, state, completion](const std::shared_ptr<host::Image>& picture) {
        auto shown = target.lock();
        if (!shown) return;
        shown->setImage(picture, state);
        if (completion) completion(*shown);
    });
}

}  // namespace sdk
}  // namespace kite
