/*
 * Builds a page's 45-point header strip once, from the width of the frame given to the
 * constructor. Both buttons end in the virtual backAction, so a subclass that overrides it changes
 * both ways of leaving the page.
 */
#include "publisher-sdk/usercenter/QLUserContentView.h"

#include "host/ui/Image.h"
#include "publisher-sdk/view/UIViewCategory.h"

namespace kite {
namespace sdk {

namespace {
std::shared_ptr<host::Button> pageButton(const host::Rect& frame, const std::string& image) {
    auto button = host::Button::buttonWithType(host::Button::Type::Custom);
    button->setFrame(frame);
    button->setImage(host::Image::named("QuillaneSor.bundle/" + image));
    return button;
}
}  // namespace

QLUserContentView::QLUserContentView(const host::Rect& frame) : View(frame) {
    // The pages never follow a dark appearance: the host draws every view in its light look.
    setBackgroundColor(host::Color::white());
    const double width = frame.size.width;

    _backBtn = pageButton(host::Rect{{0, 5}, {40, 40}}, "QLBack");
    // The call is dispatched at tap time, so an override in a subclass is reached although the
    // handler is registered in the base constructor.
    _backBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { backAction(); });
    addSubview(_backBtn);

    // The margin of 44 on each side keeps the title centred and clear of the 40-wide buttons: at
    // width 320 it spans 44 to 276, and the close button starts at 280.
    _titleLab = std::make_shared<host::Label>(host::Rect{{44, 5}, {width - 88, 40}});
    _titleLab->setFont(host::Font::boldSystemFont(14.0));
    _titleLab->setTextColor(host::Color::black());
    _titleLab->setTextAlignment(host::TextAlignment::Center);
    addSubview(_titleLab);

    _closeBtn = pageButton(host::Rect{{width - 40, 5}, {40, 40}}, "QLClose");
    _closeBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { backAction(); });
    // Stays hidden until a page shows it through getCloseBtn.
    _closeBtn->setHidden(true);
    addSubview(_closeBtn);
}

void QLUserContentView::backAction() { UIViewCategory::disMissView(*this); }

}  // namespace sdk
}  // namespace kite
