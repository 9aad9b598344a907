/*
 * Builds a banner four fifths of the screen wide, slides it into the key window and takes it away
 * again. show() parks it above the top edge, animates it down and, once the animation completes,
 * starts the timer that ends in hide(). A tap on the button tells the delegate first and then goes
 * through the same hide().
 */
#include "publisher-sdk/flow/QLBannerView.h"

#include <algorithm>

#include "host/app/HostTimers.h"
#include "host/device/Screen.h"
#include "host/ui/Window.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/UIViewCategory.h"

namespace kite {
namespace sdk {

namespace {
constexpr double kButtonWidth = 80.0;
constexpr double kMargin = 10.0;

double screenWidth() { return host::Screen::getMain().getBounds().size.width; }
}  // namespace

// On a 400 wide screen the banner is 320 wide: the label covers 10 to 230 and the button 230 to
// 310, which leaves the margin of 10 at the right.
QLBannerView::QLBannerView() : View(host::Rect{{0, 0}, {0.8 * screenWidth(), kHeight}}) {
    const double width = getFrame().size.width;
    setBackgroundColor(host::Color::white());
    UIViewCategory::cornerTyper(*this, UIViewCategory::kAllCorners, 6.0);
    _infoLab = std::make_shared<host::Label>(
        host::Rect{{kMargin, 0}, {width - kMargin - kButtonWidth - kMargin, kHeight}});
    _infoLab->setTextColor(host::Color::black());
    _infoLab->setFont(host::Font::systemFont(14.0));
    addSubview(_infoLab);
    _switchButton = host::Button::buttonWithType(host::Button::Type::Custom);
    _switchButton->setFrame(host::Rect{{width - kButtonWidth - kMargin, 10}, {kButtonWidth, 30}});
    _switchButton->setTitle(QLLanguage::text("切换账号"));
    _switchButton->getTitleLabel().setFont(host::Font::systemFont(14.0));
    _switchButton->setTitleColor(host::Color::white());
    _switchButton->setBackgroundColor(host::Color::fromRgb(208, 43, 44));
    UIViewCategory::cornerTyper(*_switchButton, UIViewCategory::kAllCorners, 4.0);
    _switchButton->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { switchButtonAction(); });
    addSubview(_switchButton);
}

void QLBannerView::setInfo(const std::string& info) { _infoLab->setText(info); }

void QLBannerView::show() {
    host::Window* window = host::Window::getKeyWindow();
    // A banner that is already in a view stays as it is, and without a key window nothing happens.
    if (getSuperview() || !window) return;
    const double width = screenWidth();
    setFrame(host::Rect{{0.1 * width, -kHeight}, {0.8 * width, kHeight}});
    window->addSubview(shared_from_this());
    // A safe area inset of 47 gives 47, an inset of 0 gives 10.
    const double top = std::max(window->getSafeAreaInsets().top, kLowestTop);
    // The timer gets a weak pointer, so waiting for it does not keep a removed banner alive.
    std::weak_ptr<QLBannerView> weak = std::static_pointer_cast<QLBannerView>(shared_from_this());
    View::animate(
        kDropSeconds,
        [this, top] {
            host::Rect frame = getFrame();
            frame.origin.y = top;
            setFrame(frame);
        },
        [weak](bool) {
            host::HostTimers::getMain().schedule(kShownSeconds, [weak] {
                if (auto banner = weak.lock()) banner->hide();
            });
        });
}

void QLBannerView::hide() {
    if (getSuperview()) removeFromSuperview();
}

void QLBannerView::switchButtonAction() {
    // hide() may drop the last owner, so this reference keeps the object valid until the method
    // returns.
    auto keepAlive = shared_from_this();
    if (auto delegate = _bdDelegate.lock()) delegate->QLBannerViewButtonClicked();
    hide();
}

}  // namespace sdk
}  // namespace kite
