/*
 * Builds and shows a dialog: a clear view of screen size holding a white card with title, optional
 * icon, text and buttons. The creation overloads meet in the one that takes a point, which stores
 * style and position before building the card. Style 0 gets its OK button at once, while style 1
 * gets its buttons from a later addAction call. Showing attaches the box to the remembered view or
 * the key window, and closing means removing it from its superview. The card and text view exist
 * only after the build, so a box has to come from initWithTitle.
 */
#include "publisher-sdk/widget/QLDialogBox.h"

#include <algorithm>

#include "host/device/Screen.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/Window.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/UIViewCategory.h"

namespace kite {
namespace sdk {

using host::Color;
using host::Point;
using host::Rect;
using host::Size;

namespace {
constexpr double W = QLDialogBox::kCardWidth;
constexpr double H = QLDialogBox::kCardHeight;
constexpr double kSide = 22.0;
constexpr double kButtonGap = 10.0;
constexpr double kButtonHeight = 40.0;
}  // namespace

QLDialogBox::QLDialogBox() : View(host::Screen::getMain().getBounds()) { setBackgroundColor(Color::clear()); }

std::shared_ptr<QLDialogBox> QLDialogBox::initWithTitle(const std::string& title, const std::string& content,
                                                        int style, std::shared_ptr<host::Image> tipIcon) {
    const Size screen = host::Screen::getMain().getBounds().size;
    // Half of the width and height left over goes on each side of the card, which centres it on
    // the screen.
    return initWithTitle(title, content, style, std::move(tipIcon),
                         Point{(screen.width - W) / 2.0, (screen.height - H) / 2.0});
}

std::shared_ptr<QLDialogBox> QLDialogBox::initWithTitle(const std::string& title, const std::string& content,
                                                        int style, std::shared_ptr<host::Image> tipIcon,
                                                        Point dialogPoint) {
    // The box must be owned by a shared_ptr before the build, which calls shared_from_this; that
    // is why the layout is not done in the constructor. Style and point are set first because the
    // build reads them.
    auto box = std::make_shared<QLDialogBox>();
    box->_style = style;
    box->_startPoint = dialogPoint;
    box->build(title, content, std::move(tipIcon));
    return box;
}

std::shared_ptr<QLDialogBox> QLDialogBox::initWithTitle(const std::string& title, const std::string& content,
                                                        int style, std::shared_ptr<host::Image> tipIcon,
                                                        const std::shared_ptr<host::View>& otherView) {
    // Centres on the other view when there is one, else on the screen.
    const Size size = otherView ? otherView->getFrame().size : host::Screen::getMain().getBounds().size;
    auto box = initWithTitle(title, content, style, std::move(tipIcon),
                             Point{(size.width - W) / 2.0, (size.height - H) / 2.0});
    // Kept as a weak reference, so a waiting box does not hold the view; if it is gone by the time
    // of showing, the key window takes its place.
    box->_showSuperView = otherView;
    return box;
}

void QLDialogBox::build(const std::string& title, const std::string& content, std::shared_ptr<host::Image> tipIcon) {
    _dialogView = std::make_shared<host::View>(Rect{_startPoint, Size{W, H}});
    _dialogView->setBackgroundColor(Color::white());
    UIViewCategory::cornerTyper(*_dialogView, UIViewCategory::kAllCorners, 10.0);
    addSubview(_dialogView);

    auto titleLabel = std::make_shared<host::Label>(Rect{Point{kSide, 10.0}, Size{W - 2 * kSide, 44.0}});
    titleLabel->setFont(host::Font::boldSystemFont(16.0));
    titleLabel->setTextColor(Color::black());
    titleLabel->setTextAlignment(host::TextAlignment::Center);
    titleLabel->setText(title);
    _dialogView->addSubview(titleLabel);
    const double titleBottom = titleLabel->getFrame().maxY();

    const double measured =
        QLStringUtils::heightForStringWithFontSize(content, host::Font::systemFont(15.0), static_cast<float>(W - 2 * kSide));
    // The title ends at 10 + 44 = 54 and the buttons begin 54 above the card's bottom, which takes
    // 108 of the height. Capping the text at H - 128 leaves at least 10 above and below it when
    // there is no icon; longer content has to scroll.
    const double h = std::min(measured, H - 128.0);
    // Centres the text between the title's bottom and the buttons' top.
    double contentTop = titleBottom + (H - h - 108.0) / 2.0;
    if (tipIcon) {
        auto icon = std::make_shared<host::ImageView>(tipIcon);
        const double s = icon->getFrame().size.width;
        // Icon, a gap of 20 and text are centred as one group. Were the free height 160, an icon
        // of 40 and text of 60 would leave 40, so 20 above the icon and 20 below the text. The
        // icon's width also stands for its height, so it is taken to be square.
        icon->setCenter(Point{W / 2.0, titleBottom + (H - h - 108.0 - s - 20.0) / 2.0 + s / 2.0});
        _dialogView->addSubview(icon);
        contentTop = icon->getFrame().maxY() + 20.0;
    }

    _tx = std::make_shared<host::TextView>(Rect{Point{kSide, contentTop}, Size{W - 2 * kSide, h}});
    _tx->setEditable(false);
    _tx->setBounces(false);
    _tx->setShowsVerticalScrollIndicator(false);
    _tx->setShowsHorizontalScrollIndicator(false);
    _tx->setTextContainerInset(host::EdgeInsets{});
    // With neither insets nor padding, lines wrap at the full view width, the same width the
    // height was measured for.
    _tx->setLineFragmentPadding(0.0);
    _tx->setFont(host::Font::systemFont(12.0));
    _tx->setTextColor(Color::lightGray());
    _tx->setBackgroundColor(Color::clear());
    _tx->setText(content);
    _dialogView->addSubview(_tx);

    // Other styles get no button here.
    if (_style == 0) {
        auto ok = makeButton(Rect{Point{kSide, H - 54.0}, Size{W - 2 * kSide, kButtonHeight}}, QLLanguage::text("确定"),
                             std::nullopt);
        // Weak, because the box owns the card, the card its button and the button this handler; a
        // strong reference would close the circle and keep the box alive.
        std::weak_ptr<View> weakBox = shared_from_this();
        ok->addTarget(host::Control::Event::TouchUpInside, [weakBox](host::Control&) {
            if (auto box = weakBox.lock()) static_cast<QLDialogBox&>(*box).defaultOkAction();
        });
        _dialogView->addSubview(ok);
    }
}

std::shared_ptr<host::Button> QLDialogBox::makeButton(const Rect& frame, const std::string& title,
                                                      const std::optional<Color>& color) {
    auto button = host::Button::buttonWithType(host::Button::Type::Custom);
    button->setFrame(frame);
    if (color) {
        button->setBackgroundColor(*color);
    } else {
        // Before the title, so the title lies above the gradient.
        UIViewCategory::addHorizontalRedGradientLayer(*button, Rect{Point{}, frame.size});
    }
    button->setTitle(title);
    button->setTitleColor(Color::white());
    button->getTitleLabel().setFont(host::Font::systemFont(14.0));
    // The rounding also clips, so the gradient layer gets the round corners too.
    UIViewCategory::cornerTyper(*button, UIViewCategory::kAllCorners, 3.0);
    return button;
}

void QLDialogBox::addAction(const std::vector<std::shared_ptr<QLDialogAction>>& actions) {
    // Works for style 1 alone; with another style or an empty list nothing is stored or added.
    if (_style != 1 || actions.empty()) return;
    _actionArr = actions;
    const double n = static_cast<double>(actions.size());
    // The buttons share the width between the side margins, less the gaps: one takes W - 44, two
    // take (W - 54) / 2 each and three (W - 64) / 3.
    const double w = (W - 2 * kSide - (n - 1.0) * kButtonGap) / n;
    std::weak_ptr<View> weakBox = shared_from_this();
    for (size_t i = 0; i < actions.size(); ++i) {
        const auto& action = actions[i];
        // A null action still takes up its place, with an empty title and the gradient, but
        // tapping it does nothing and leaves the box open.
        auto button = makeButton(Rect{Point{kSide + i * (w + kButtonGap), H - 54.0}, Size{w, kButtonHeight}},
                                 action ? action->title : std::string(), action ? action->btnColor : std::nullopt);
        // The tag carries the action's index, which buttonTapped recovers by subtracting the same
        // base.
        button->setTag(kFirstButtonTag + static_cast<int>(i));
        button->addTarget(host::Control::Event::TouchUpInside, [weakBox](host::Control& control) {
            if (auto box = weakBox.lock()) static_cast<QLDialogBox&>(*box).buttonTapped(control.getTag());
        });
        _dialogView->addSubview(button);
    }
}

void QLDialogBox::buttonTapped(int tag) {
    const int index = tag - kFirstButtonTag;
    if (index < 0 || static_cast<size_t>(index) >= _actionArr.size()) return;
    // The handler may drop the last other reference to the box or its actions.
    std::shared_ptr<View> keep = shared_from_this();
    std::shared_ptr<QLDialogAction> action = _actionArr[static_cast<size_t>(index)];
    if (!action) return;
    if (action->handle) action->handle(*this);
    // Read after the handler, so the handler still finds the box in place and can decide through
    // this flag whether it stays.
    if (action->isHideBox) removeFromSuperview();
}

void QLDialogBox::show() {
    // A box already on screen is left where it is.
    if (getSuperview() != nullptr) return;
    std::shared_ptr<View> parent = _showSuperView.lock();
    if (parent) {
        parent->addSubview(shared_from_this());
    } else if (host::Window* window = host::Window::getKeyWindow()) {
        window->addSubview(shared_from_this());
    }
}

// The OK button just closes the box; no action is run.
void QLDialogBox::defaultOkAction() { removeFromSuperview(); }

// Changes the content text; the title keeps its black.
void QLDialogBox::setFontColor(const Color& color) { _tx->setTextColor(color); }

void QLDialogBox::setTextAlignment(host::TextAlignment alignment) { _tx->setTextAlignment(alignment); }

}  // namespace sdk
}  // namespace kite
