/*
 * Builds a history row with a delete button at its right edge. A tap passes the stored index path
 * to the delegate, so whoever fills the row has to set both path and delegate.
 */
#include "publisher-sdk/flow/QLCompositeCell.h"

#include "publisher-sdk/view/QLLanguage.h"

namespace kite {
namespace sdk {

namespace {
constexpr double kButtonWidth = 40.0;
constexpr double kButtonHeight = 30.0;
}  // namespace

QLCompositeCell::QLCompositeCell(const std::string& reuseIdentifier) : TableViewCell(reuseIdentifier) {
    getTextLabel().setFont(host::Font::systemFont(12.0));
    getTextLabel().setTextColor(host::Color::black());
    setBackgroundColor(host::Color::fromRgb(251, 251, 251));
    _closeButton = host::Button::buttonWithType(host::Button::Type::Custom);
    // The origin is provisional; layoutSubviews() moves the button once the row has its size.
    _closeButton->setFrame(host::Rect{{0, 0}, {kButtonWidth, kButtonHeight}});
    _closeButton->setTitle(QLLanguage::text("删除"));
    _closeButton->getTitleLabel().setFont(host::Font::systemFont(12.0));
    _closeButton->setTitleColor(host::Color::fromRgb(208, 43, 44));
    _closeButton->setBackgroundColor(host::Color::clear());
    _closeButton->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { closeAction(); });
    addSubview(_closeButton);
}

// In a row 268 wide and 40 high the button goes to x = 228, y = 5.
void QLCompositeCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const host::Size size = getFrame().size;
    // The accessory place: at the right edge, centred in the row.
    _closeButton->setFrame(
        host::Rect{{size.width - kButtonWidth, (size.height - kButtonHeight) / 2}, {kButtonWidth, kButtonHeight}});
    // Brought forward after the base layout, so that the row's other subviews do not cover the
    // button and take its taps.
    bringSubviewToFront(_closeButton.get());
}

void QLCompositeCell::closeAction() {
    // Without a delegate the tap has no effect; the row never removes itself.
    if (_cellDelegate) _cellDelegate->QLCompositeCellCloseButtonClicked(_cellIndexPath);
}

}  // namespace sdk
}  // namespace kite
