#include "host/ui/Window.h"

namespace kite {
namespace host {

namespace {
Window* keyWindow = nullptr;
}

Window::Window(Rect frame) : View(frame) {}

Window::~Window() {
    for (const auto& view : _subviews) view->setWindow(nullptr);
    if (_rootViewController && _rootViewController->isViewLoaded()) _rootViewController->getView()->setWindow(nullptr);
    if (keyWindow == this) keyWindow = nullptr;
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    _rootViewController = std::move(controller);
    if (_rootViewController) _rootViewController->getView()->setWindow(this);
}

void Window::addSubview(std::shared_ptr<View> view) {
    view->setWindow(this);
    _subviews.push_back(std::move(view));
}

View* Window::getRootView() const {
    if (_rootViewController && _rootViewController->isViewLoaded()) return _rootViewController->getView().get();
    return _subviews.empty() ? nullptr : _subviews.front().get();
}

void Window::makeKeyAndVisible() {
    keyWindow = this;
    if (_rootViewController) _rootViewController->viewWillAppear(false);
    if (View* root = getRootView()) root->setNeedsLayout();
}

Window* Window::getKeyWindow() { return keyWindow; }

void Window::deliverTouches(Touch::Phase phase, const View::TouchSet& touches) {
    View* root = getRootView();
    if (root == nullptr || touches.empty()) return;
    switch (phase) {
        case Touch::Phase::Began: root->touchesBegan(touches); break;
        case Touch::Phase::Moved: root->touchesMoved(touches); break;
        case Touch::Phase::Ended: root->touchesEnded(touches); break;
        case Touch::Phase::Cancelled: root->touchesCancelled(touches); break;
    }
}

}  // namespace host
}  // namespace kite
