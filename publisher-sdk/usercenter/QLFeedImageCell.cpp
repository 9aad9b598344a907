/*
 * Shows either a given picture with a delete button or the add-picture image, depending on whether
 * a picture is set. A tap on the button runs deleteAction, which passes the stored index to the
 * delegate; the cell itself removes nothing.
 */
#include "publisher-sdk/usercenter/QLFeedImageCell.h"

#include "publisher-sdk/view/UIViewCategory.h"

namespace kite {
namespace sdk {

namespace {
constexpr double kCloseSize = 30.0;
}

QLFeedImageCell::QLFeedImageCell() : CollectionViewCell(kReuseIdentifier) {
    _imageView = std::make_shared<host::ImageView>();
    _imageView->setClipsToBounds(true);
    addSubview(_imageView);
    _closeBtn = host::Button::buttonWithType(host::Button::Type::Custom);
    _closeBtn->setBackgroundColor(host::Color{0, 0, 0, 0.6});
    _closeBtn->setImage(host::Image::named("QuillaneSor.bundle/QLCloseNoCircle"));
    UIViewCategory::cornerTyper(*_closeBtn, UIViewCategory::kAllCorners, 8);
    _closeBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { deleteAction(); });
    addSubview(_closeBtn);
    // Needs both subviews, so it comes last; it puts a new cell in the add-picture state.
    setFeedImage(nullptr);
}

void QLFeedImageCell::setFeedImage(std::shared_ptr<host::Image> image) {
    _feedImage = std::move(image);
    _closeBtn->setHidden(!_feedImage);
    _imageView->setImage(_feedImage ? _feedImage : host::Image::named("QuillaneSor.bundle/QLAddPic"));
}

void QLFeedImageCell::layoutSubviews() {
    const host::Size size = getFrame().size;
    _imageView->setFrame(host::Rect{{0, 0}, size});
    // Keeps the button in the top right corner: in a cell 100 wide it starts at x 70.
    _closeBtn->setFrame(host::Rect{{size.width - kCloseSize, 0}, {kCloseSize, kCloseSize}});
}

void QLFeedImageCell::deleteAction() {
    // The tap has no effect once the delegate is gone.
    if (auto delegate = _cellDelegate.lock()) delegate->qlFeedImageCell(*this, _cellIndex);
}

}  // namespace sdk
}  // namespace kite
