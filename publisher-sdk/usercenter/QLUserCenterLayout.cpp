/*
 * Derives the place of the account cards from the screen size, the key window's insets and the
 * status bar's orientation. Nothing is cached, so a caller that stores a result keeps the geometry
 * of that moment.
 */
#include "publisher-sdk/usercenter/QLUserCenterLayout.h"

#include "host/app/HostApplication.h"
#include "host/device/HostDevice.h"
#include "host/device/Screen.h"
#include "host/ui/Window.h"
#include "publisher-sdk/flow/QLBaseView.h"

namespace kite {
namespace sdk {

host::EdgeInsets QLUserCenterLayout::windowInsets() {
    host::Window* window = host::Window::getKeyWindow();
    return window != nullptr ? window->getSafeAreaInsets() : host::EdgeInsets{};
}

bool QLUserCenterLayout::isLandscape() {
    const int orientation = host::HostDevice::getInstance().getStatusBarOrientation();
    return orientation == host::HostDevice::kOrientationLandscapeLeft ||
           orientation == host::HostDevice::kOrientationLandscapeRight;
}

host::Point QLUserCenterLayout::cardOrigin() {
    const host::Size screen = host::Screen::getMain().getBounds().size;
    const host::EdgeInsets insets = windowInsets();
    // Only the left inset counts here: with an inset of 44 the card starts at x = 44 + 44 = 88.
    if (isLandscape()) return host::Point{insets.left + kCardGap, (screen.height - QLBaseView::kCardHeight) / 2};
    return host::Point{(screen.width - QLBaseView::kCardWidth) / 2,
                       screen.height - insets.bottom - kCardLift - QLBaseView::kCardHeight};
}

}  // namespace sdk
}  // namespace kite
