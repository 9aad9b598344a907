/*
 * Builds an agreement page with its back button, puts it on the key window and takes it off again.
 * Views should come from initWithUrl, because the constructor sets only the frame and the getters
 * dereference children that build creates. The layout follows the orientation at creation and is
 * not redone here.
 */
#include "publisher-sdk/flow/QLUserProtocolView.h"

#include "host/app/HostApplication.h"
#include "host/device/HostDevice.h"
#include "host/device/Screen.h"
#include "host/ui/Image.h"
#include "host/ui/Window.h"

namespace kite {
namespace sdk {

std::shared_ptr<QLUserProtocolView> QLUserProtocolView::initWithUrl(const std::string& url, host::Size pageSize) {
    auto view = std::make_shared<QLUserProtocolView>();
    view->build(url, pageSize);
    return view;
}

QLUserProtocolView::QLUserProtocolView() : View(host::Screen::getMain().getBounds()) {}

void QLUserProtocolView::build(const std::string& url, host::Size pageSize) {
    const host::Size screen = host::Screen::getMain().getBounds().size;
    const int orientation = host::HostApplication::getShared().getStatusBarOrientation();
    const bool landscape = orientation == host::HostDevice::kOrientationLandscapeLeft ||
                           orientation == host::HostDevice::kOrientationLandscapeRight;
    _protocolWeb = std::make_shared<WebPageView>();
    _backButton = host::Button::buttonWithType(host::Button::Type::Custom);
    if (landscape) {
        setBackgroundColor(host::Color{0.5, 0.5, 0.5, 0.2});
        // An 800 by 400 screen and a 500 by 300 page give the origin (150, 50); the button then
        // starts at x = 90, outside the page.
        const host::Point origin{(screen.width - pageSize.width) / 2, (screen.height - pageSize.height) / 2};
        _protocolWeb->setFrame(host::Rect{origin, pageSize});
        _backButton->setFrame(host::Rect{{origin.x - 60, origin.y}, {44, 44}});
    } else {
        _protocolWeb->setFrame(host::Rect{{0, 0}, screen});
        _backButton->setFrame(host::Rect{{10, 20}, {44, 44}});
    }
    addSubview(_protocolWeb);
    _protocolWeb->loadRequest(url);
    _backButton->setImage(host::Image::named("QuillaneBaseSor.bundle/QL_Back"));
    // Captures a plain pointer, since a shared one would form a cycle from view to button to
    // handler and back.
    _backButton->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { hideView(); });
    addSubview(_backButton);
}

void QLUserProtocolView::show() {
    if (host::Window* window = host::Window::getKeyWindow()) window->addSubview(shared_from_this());
}

void QLUserProtocolView::hideView() {
    if (!getSuperview()) return;
    // Keeps the view alive until this method returns, in case its superview held the last
    // reference.
    auto keepAlive = shared_from_this();
    removeFromSuperview();
}

}  // namespace sdk
}  // namespace kite
