#include "publisher-sdk/device/QLTool.h"

#include "host/ui/ViewController.h"
#include "host/ui/Window.h"

namespace kite {
namespace sdk {

namespace {

host::Window* normalLevelWindow() {
    host::Window* key = host::Window::getKeyWindow();
    if (key != nullptr && key->getWindowLevel() == host::Window::kLevelNormal) return key;
    for (host::Window* window : host::Window::getVisibleWindows()) {
        if (window->getWindowLevel() == host::Window::kLevelNormal) return window;
    }
    return key;
}

// The controller whose view is `view`, among those the window's root controller shows:
// a view's next responder is its controller only when it is that controller's view.
std::shared_ptr<host::ViewController> controllerOwning(const host::Window& window, const host::View* view) {
    for (std::shared_ptr<host::ViewController> controller = window.getRootViewController(); controller;
         controller = controller->getPresentedViewController()) {
        if (controller->isViewLoaded() && controller->getView().get() == view) return controller;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<host::ViewController> QLTool::getCurrentVC() {
    host::Window* window = normalLevelWindow();
    if (window == nullptr) return nullptr;
    const auto& subviews = window->getSubviews();
    if (!subviews.empty()) {
        if (auto owner = controllerOwning(*window, subviews.front().get())) return owner;
    }
    return window->getRootViewController();
}

}  // namespace sdk
}  // namespace kite
