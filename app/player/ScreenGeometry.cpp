/*
 * Carries a simulated turn or resize of the device through to the screen, the key window and the
 * application. The screen's size is changed first, the window and its root view then take it over,
 * and notifications go out last, so observers find the new sizes in place.
 */
#include "app/player/ScreenGeometry.h"

#include <utility>

#include "host/app/NotificationCenter.h"
#include "host/device/HostDevice.h"
#include "host/device/Screen.h"
#include "host/ui/Window.h"

namespace kite {
namespace player {

using host::HostDevice;
using host::NotificationCenter;

namespace {

// Any value other than 1, 2 or 3 counts as portrait, 0 included.
int orientationOfRotation(int rotation) {
    switch (rotation) {
        case 1: return HostDevice::kOrientationLandscapeLeft;
        case 2: return HostDevice::kOrientationPortraitUpsideDown;
        case 3: return HostDevice::kOrientationLandscapeRight;
        default: return HostDevice::kOrientationPortrait;
    }
}

bool isLandscape(int orientation) {
    return orientation == HostDevice::kOrientationLandscapeLeft || orientation == HostDevice::kOrientationLandscapeRight;
}

}  // namespace

// Takes the bounds from the screen, so callers must set its size first; without a key window
// nothing is resized here.
void ScreenGeometry::resizeKeyWindow() {
    host::Window* window = host::Window::getKeyWindow();
    if (window == nullptr) return;
    const host::Rect bounds = host::Screen::getMain().getBounds();
    window->setFrame(bounds);
    if (host::View* root = window->getRootView()) root->setFrame(bounds);
}

void ScreenGeometry::rotate(int rotation) {
    HostDevice& device = HostDevice::getInstance();
    const int orientation = orientationOfRotation(rotation);
    host::Screen& screen = host::Screen::getMain();
    // The screen's bounds follow the interface: turning between portrait and landscape swaps them.
    if (isLandscape(orientation) != isLandscape(device.getStatusBarOrientation())) {
        // A 320 by 480 screen turned to rotation 1 becomes 480 by 320; going on to 3 swaps
        // nothing. The test needs the old status bar orientation, so it precedes the setters
        // below.
        const host::Size size = screen.getBounds().size;
        screen.setSize(host::Size{size.height, size.width});
    }
    device.setOrientation(orientation);
    device.setStatusBarOrientation(orientation);
    resizeKeyWindow();
    if (device.isGeneratingOrientationNotifications()) {
        NotificationCenter::getDefault().post(NotificationCenter::kOrientationDidChange);
    }
    NotificationCenter::getDefault().post(NotificationCenter::kStatusBarOrientationDidChange);
}

// The orientation stays as it was; the status bar notification alone announces the new size.
void ScreenGeometry::resize(double width, double height) {
    host::Screen::getMain().setSize(host::Size{width, height});
    resizeKeyWindow();
    NotificationCenter::getDefault().post(NotificationCenter::kStatusBarOrientationDidChange);
}

}  // namespace player
}  // namespace kite
