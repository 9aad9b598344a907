#include "host/ui/View.h"

#include "host/app/RunLoop.h"
#include "host/device/HostDevice.h"

namespace kite {
namespace host {

View::View(Rect frame) : _frame(frame), _alive(std::make_shared<bool>(true)) {}

View::~View() { *_alive = false; }

void View::setFrame(const Rect& frame) {
    const bool resized = frame.size.width != _frame.size.width || frame.size.height != _frame.size.height;
    _frame = frame;
    if (resized) setNeedsLayout();
}

EdgeInsets View::getSafeAreaInsets() const { return HostDevice::getInstance().getSafeAreaInsets(); }

void View::setWindow(Window* window) {
    _window = window;
    if (window != nullptr) setNeedsLayout();
}

void View::setNeedsLayout() {
    _needsLayout = true;
    if (_window == nullptr || _layoutPosted) return;
    _layoutPosted = true;
    std::weak_ptr<bool> alive = _alive;
    RunLoop::getMain().post([this, alive] {
        auto stillAlive = alive.lock();
        if (!stillAlive || !*stillAlive) return;
        _layoutPosted = false;
        layoutIfNeeded();
    });
}

void View::layoutIfNeeded() {
    if (!_needsLayout) return;
    _needsLayout = false;
    layoutSubviews();
}

}  // namespace host
}  // namespace kite
