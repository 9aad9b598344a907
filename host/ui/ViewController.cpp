/*
 * Builds a controller's view on first request and links a presenter with the controller it shows.
 * The presenter owns the shown controller, which points back with a plain pointer, and dismissal
 * cuts both links. Views enter and leave the window at once; just the completion waits.
 */
#include "host/ui/ViewController.h"

#include "host/device/Screen.h"
#include "host/ui/Window.h"

namespace kite {
namespace host {

ViewController::~ViewController() = default;

const std::shared_ptr<View>& ViewController::getView() {
    if (!_view) {
        loadView();
        // _view is set by now, so viewDidLoad can call getView without loading again.
        viewDidLoad();
    }
    return _view;
}

void ViewController::loadView() { _view = std::make_shared<View>(Screen::getMain().getBounds()); }

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    // One at a time, as on the platform: a second presentation while one is shown is refused.
    if (!controller || _presented || controller->_presenting != nullptr) return;
    // isViewLoaded comes first so that looking for a window does not load the view.
    Window* window = isViewLoaded() && getView()->getWindow() != nullptr ? getView()->getWindow() : Window::getKeyWindow();
    if (window == nullptr) return;
    _presented = controller;
    controller->_presenting = this;
    const std::shared_ptr<View>& view = controller->getView();
    view->setFrame(window->getBounds());
    controller->viewWillAppear(animated);
    window->addSubview(view);
    View::animate(animated ? kPresentationDuration : 0.0, nullptr, [completion](bool) {
        if (completion) completion();
    });
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    // If A shows B and B shows C, dismissing from either B or C takes C away.
    if (!_presented && _presenting != nullptr) {
        _presenting->dismissViewController(animated, std::move(completion));
        return;
    }
    if (!_presented) return;
    std::shared_ptr<ViewController> leaving = std::move(_presented);
    leaving->_presenting = nullptr;
    if (leaving->isViewLoaded()) leaving->getView()->removeFromSuperview();
    leaving->viewDidDisappear(animated);
    // Capturing leaving keeps the controller alive until the completion has run.
    View::animate(animated ? kPresentationDuration : 0.0, nullptr, [completion, leaving](bool) {
        if (completion) completion();
    });
}

}  // namespace host
}  // namespace kite
