/*
 * Slides a panel with the side bar and the centre page in from the left, over the key window. The
 * constructor places it off screen at the resting height _startY; show attaches the container,
 * slides the panel in and refreshes the page, and dissMiss slides it back and then detaches the
 * container. Every later move goes through slidePanelTo. The keyboard notifications keep
 * _isEditing, which decides what a touch beside the panel does.
 */
#include "publisher-sdk/usercenter/QLUserCenterNavigationView.h"

#include <cmath>

#include "host/device/Screen.h"
#include "host/ui/Button.h"
#include "host/ui/Image.h"
#include "host/ui/Keyboard.h"
#include "host/ui/Touch.h"
#include "host/ui/Window.h"
#include "publisher-sdk/flow/QLUIManager.h"
#include "publisher-sdk/usercenter/QLUserCenterLayout.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/UIButtonTool.h"
#include "publisher-sdk/view/UIViewCategory.h"

namespace kite {
namespace sdk {

QLUserCenterNavigationView::QLUserCenterNavigationView() : View(host::Screen::getMain().getBounds()) {
    setBackgroundColor(host::Color::clear());
    const host::Size screen = host::Screen::getMain().getBounds().size;
    const host::EdgeInsets insets = QLUserCenterLayout::windowInsets();
    const bool landscape = QLUserCenterLayout::isLandscape();
    // In landscape the panel and the side bar both grow by the left inset, so the page keeps its
    // width: with an inset of 44 they are 444 and 111 wide, leaving 333. In portrait the panel
    // grows by the bottom inset instead: on a screen 844 high with an inset of 34 it is 434 high,
    // and _startY is 410.
    const double panelWidth = landscape ? kPanelWidth + insets.left : screen.width;
    const double panelHeight = landscape ? screen.height : kPageHeight + insets.bottom;
    const double sideBarWidth = landscape ? kSideBarWidth + insets.left : kSideBarWidth;
    const double pageHeight = landscape ? screen.height : kPageHeight;
    _startY = screen.height - panelHeight;

    _moveView = std::make_shared<host::View>(host::Rect{{-panelWidth, _startY}, {panelWidth, panelHeight}});
    _moveView->setBackgroundColor(host::Color::white());
    _moveView->setClipsToBounds(true);
    addSubview(_moveView);

    _sideBar = std::make_shared<host::View>(host::Rect{{0, 0}, {sideBarWidth, panelHeight}});
    UIViewCategory::addVerticalRedGradientLayer(*_sideBar, host::Rect{{0, 0}, {sideBarWidth, panelHeight}});
    _moveView->addSubview(_sideBar);

    auto tab = host::Button::buttonWithType(host::Button::Type::Custom);
    tab->setFrame(host::Rect{{sideBarWidth - kSideBarWidth, 10}, {kSideBarWidth, 60}});
    tab->setImage(host::Image::named("QuillaneSor.bundle/QLNormal"));
    tab->setTitle(QLLanguage::text("常用"));
    tab->getTitleLabel().setFont(host::Font::systemFont(10.0));
    UIButtonTool::layoutButtonWithEdgeInsetsStyle(*tab, UIButtonTool::ImageTop, 6.0);
    _sideBar->addSubview(tab);

    _centerView = std::make_shared<QLUserCenterView>(
        host::Rect{{sideBarWidth, 0}, {panelWidth - sideBarWidth, pageHeight}});
    _moveView->addSubview(_centerView);

    auto& center = host::NotificationCenter::getDefault();
    // The observers capture a bare this, so the destructor has to remove both tokens; a later
    // notification would otherwise reach a destroyed view.
    _showToken = center.addObserver(host::Keyboard::kWillShow, [this] { keyboardWillShow(); });
    _hideToken = center.addObserver(host::Keyboard::kWillHide, [this] { keyboardWillHide(); });
}

QLUserCenterNavigationView::~QLUserCenterNavigationView() {
    auto& center = host::NotificationCenter::getDefault();
    center.removeObserver(_showToken);
    center.removeObserver(_hideToken);
}

void QLUserCenterNavigationView::slidePanelTo(host::Point origin, std::function<void(bool)> completion) {
    View::animate(
        kSlideSeconds,
        [this, origin] {
            host::Rect frame = _moveView->getFrame();
            frame.origin = origin;
            _moveView->setFrame(frame);
        },
        std::move(completion));
}

void QLUserCenterNavigationView::show() {
    // A second call while attached does nothing. The page's labels hold no account text until
    // updateUserInfo runs, so the refresh belongs to each opening.
    if (getSuperview() != nullptr) return;
    host::Window* window = host::Window::getKeyWindow();
    if (window == nullptr) return;
    window->addSubview(shared_from_this());
    slidePanelTo(host::Point{0, _moveView->getFrame().origin.y});
    _centerView->updateUserInfo();
    _centerView->updateSuperBannerView();
    QLUIManager::shareIns()->updateRotStatus();
}

void QLUserCenterNavigationView::dissMiss() {
    if (getSuperview() == nullptr) return;
    // The container is detached only when the slide has finished, or the movement would not be
    // seen; the weak pointer covers a view destroyed before that.
    std::weak_ptr<View> weak = weak_from_this();
    slidePanelTo(host::Point{-_moveView->getFrame().size.width, _moveView->getFrame().origin.y}, [weak](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
    });
}

// dy counts from _startY, not from the present position, so repeated calls do not add up: with
// _startY 410, a dy of -100 puts the panel at 310 each time.
void QLUserCenterNavigationView::keyBoardShowAndMoveY(double dy) { slidePanelTo(host::Point{0, _startY + dy}); }

void QLUserCenterNavigationView::jumpToFeedbackView() { _centerView->directShowFeedback(); }

void QLUserCenterNavigationView::recivedMsgStatus(bool unread) { _centerView->userCenterRecivedMsgStatus(unread); }

void QLUserCenterNavigationView::keyboardWillShow() { _isEditing = true; }

void QLUserCenterNavigationView::keyboardWillHide() {
    _isEditing = false;
    // The tolerance absorbs rounding, so a panel already at rest starts no slide.
    if (std::fabs(_moveView->getFrame().origin.y - _startY) >= 0.01) slidePanelTo(host::Point{0, _startY});
}

void QLUserCenterNavigationView::touchesBegan(const TouchSet& touches) {
    if (touches.empty()) return;
    const host::Point at = touches.front()->locationInView();
    const host::Rect panel = _moveView->getScreenFrame();
    const bool inside = at.x >= panel.origin.x && at.x < panel.origin.x + panel.size.width && at.y >= panel.origin.y &&
                        at.y < panel.origin.y + panel.size.height;
    if (inside) return;
    // While the keyboard is up, a touch outside only ends the editing; closing the centre takes
    // another one.
    if (_isEditing) {
        endEditing(true);
    } else {
        dissMiss();
    }
}

}  // namespace sdk
}  // namespace kite
