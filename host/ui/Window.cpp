#include "host/ui/Window.h"

#include <algorithm>

namespace kite {
namespace host {

namespace {
// The windows made key, the latest last: a key window that is hidden or goes away hands
// the key back to the one that was key before it, so what is shown next is seen.
// Both lists are never destroyed: a window that static destructors let go of at exit
// still takes itself off them.
std::vector<Window*>& keyWindows() {
    static auto* windows = new std::vector<Window*>();
    return *windows;
}

void forgetKeyWindow(Window* window) {
    auto& windows = keyWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

std::vector<Window*>& allWindows() {
    static auto* windows = new std::vector<Window*>();
    return *windows;
}
}  // namespace

Window::Window(Rect frame) : View(frame) {
    setWindow(this);
    allWindows().push_back(this);
}

Window::~Window() {
    for (const auto& view : getSubviews()) view->setWindow(nullptr);
    forgetKeyWindow(this);
    auto& windows = allWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (_rootViewController && _rootViewController->isViewLoaded()) {
        _rootViewController->getView()->removeFromSuperview();
    }
    _rootViewController = std::move(controller);
    if (_rootViewController) insertSubview(_rootViewController->getView(), 0);
}

View* Window::getRootView() const {
    if (_rootViewController && _rootViewController->isViewLoaded()) return _rootViewController->getView().get();
    return getSubviews().empty() ? nullptr : getSubviews().front().get();
}

void Window::makeKeyAndVisible() {
    forgetKeyWindow(this);
    keyWindows().push_back(this);
    _shown = true;
    setHidden(false);
    if (_rootViewController) _rootViewController->viewWillAppear(false);
    if (View* root = getRootView()) root->setNeedsLayout();
}

Window* Window::getKeyWindow() {
    auto& windows = keyWindows();
    while (!windows.empty() && windows.back()->isHidden()) windows.pop_back();
    return windows.empty() ? nullptr : windows.back();
}

std::vector<Window*> Window::getVisibleWindows() {
    std::vector<Window*> shown;
    for (Window* window : allWindows()) {
        if (window->_shown && !window->isHidden()) shown.push_back(window);
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Window* a, const Window* b) { return a->_windowLevel < b->_windowLevel; });
    return shown;
}

View* Window::targetFor(Touch& touch) {
    View* root = getRootView();
    if (touch.getPhase() != Touch::Phase::Began && touch.getView() != nullptr) return touch.getView();
    View* hit = hitTest(touch.locationInView());
    // Whatever lands on the game's view (or on nothing) is the game's, short of the views
    // laid into it that take their own touches.
    const bool insideRoot = root != nullptr && hit != nullptr && hit->isDescendantOf(root);
    if (hit == nullptr || hit == this || (insideRoot && !hit->takesTouchesInsideRootView())) hit = root;
    touch.setView(hit);
    return hit;
}

void Window::deliverTouches(Touch::Phase phase, const View::TouchSet& touches) {
    if (touches.empty()) return;
    // Touches that share a target are handed over together, in the order they came.
    std::vector<std::pair<View*, View::TouchSet>> groups;
    for (Touch* touch : touches) {
        View* target = targetFor(*touch);
        if (target == nullptr) continue;
        auto group = std::find_if(groups.begin(), groups.end(), [target](const auto& g) { return g.first == target; });
        if (group == groups.end()) {
            groups.emplace_back(target, View::TouchSet{});
            group = groups.end() - 1;
        }
        group->second.push_back(touch);
    }
    for (auto& [view, set] : groups) {
        switch (phase) {
            case Touch::Phase::Began: view->touchesBegan(set); break;
            case Touch::Phase::Moved: view->touchesMoved(set); break;
            case Touch::Phase::Ended: view->touchesEnded(set); break;
            case Touch::Phase::Cancelled: view->touchesCancelled(set); break;
        }
    }
}

}  // namespace host
}  // namespace kite
