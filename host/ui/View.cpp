/*
 * Keeps the view tree with its geometry, deferred layout, hit-testing and touch forwarding. A
 * parent owns its subviews through shared pointers, while a subview points back with a plain
 * pointer that has to be cleared when the two part. Joining or leaving a tree passes the window
 * down the whole subtree, and having a window is what lets a layout request reach the main run
 * loop. Changes to frame, colour, visibility or subview order bump the shared screen revision.
 */
#include "host/ui/View.h"

#include <algorithm>

#include "host/app/HostTimers.h"
#include "host/app/RunLoop.h"
#include "host/device/HostDevice.h"
#include "host/ui/ScreenRevision.h"

namespace kite {
namespace host {

View::View(Rect frame) : _frame(frame), _layer(std::make_unique<Layer>()), _alive(std::make_shared<bool>(true)) {}

View::~View() {
    *_alive = false;
    // Subviews held elsewhere outlive this view, so their back pointers are cleared before they
    // dangle.
    for (const auto& view : _subviews) view->setSuperview(nullptr);
}

void View::changed() { ScreenRevision::bump(); }

void View::setFrame(const Rect& frame) {
    // A plain move needs no layout, because subviews are placed relative to this view.
    const bool resized = frame.size.width != _frame.size.width || frame.size.height != _frame.size.height;
    _frame = frame;
    changed();
    if (resized) setNeedsLayout();
}

void View::setBoundsOrigin(Point origin) {
    _boundsOrigin = origin;
    changed();
}

Point View::getCenter() const {
    return Point{_frame.origin.x + _frame.size.width / 2.0, _frame.origin.y + _frame.size.height / 2.0};
}

void View::setCenter(Point center) {
    setFrame(Rect{Point{center.x - _frame.size.width / 2.0, center.y - _frame.size.height / 2.0}, _frame.size});
}

Rect View::getScreenFrame() const {
    Rect frame = _frame;
    for (const View* parent = _superview; parent != nullptr; parent = parent->_superview) {
        // Each ancestor adds its frame origin and takes off its scroll offset. A view at y 300 in
        // a parent at y 50 scrolled by 120 shows at 300 + 50 - 120 = 230.
        frame.origin.x += parent->_frame.origin.x - parent->_boundsOrigin.x;
        frame.origin.y += parent->_frame.origin.y - parent->_boundsOrigin.y;
    }
    return frame;
}

Point View::convertFromWindow(Point point) const {
    const Rect screen = getScreenFrame();
    return Point{point.x - screen.origin.x + _boundsOrigin.x, point.y - screen.origin.y + _boundsOrigin.y};
}

void View::setBackgroundColor(const Color& color) {
    _backgroundColor = color;
    changed();
}

void View::setHidden(bool hidden) {
    _hidden = hidden;
    changed();
}

void View::setAlpha(double alpha) {
    _alpha = std::clamp(alpha, 0.0, 1.0);
    changed();
}

EdgeInsets View::getSafeAreaInsets() const { return HostDevice::getInstance().getSafeAreaInsets(); }

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), _subviews.size()); }

void View::insertSubview(std::shared_ptr<View> view, size_t index) {
    if (!view || view.get() == this) return;
    // Adding a view that is already here moves it to the new place.
    std::shared_ptr<View> keep = view;
    // Removal comes first, so the index counts the list without the view: moving a to index 2 in
    // a, b, c gives b, c, a.
    if (view->_superview != nullptr) view->removeFromSuperview();
    // addSubview passes the size from before the removal, which is one too many when the view was
    // already here.
    index = std::min(index, _subviews.size());
    _subviews.insert(_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->setSuperview(this);
    view->setWindow(_window);
    changed();
}

void View::removeFromSuperview() {
    View* parent = _superview;
    if (parent == nullptr) return;
    // The parent's list may hold the last reference to this view.
    std::shared_ptr<View> keep;
    auto found = std::find_if(parent->_subviews.begin(), parent->_subviews.end(),
                              [this](const std::shared_ptr<View>& view) { return view.get() == this; });
    if (found != parent->_subviews.end()) {
        keep = *found;
        parent->_subviews.erase(found);
    }
    _superview = nullptr;
    // Editing ends while _window is still set, so code that runs on resigning can still reach the
    // window.
    if (isFirstResponder()) resignFirstResponder();
    endEditing(true);
    setWindow(nullptr);
    changed();
}

void View::bringSubviewToFront(View* view) {
    auto found = std::find_if(_subviews.begin(), _subviews.end(),
                              [view](const std::shared_ptr<View>& candidate) { return candidate.get() == view; });
    if (found == _subviews.end()) return;
    std::shared_ptr<View> moved = *found;
    _subviews.erase(found);
    // The end of the list is the front: it is drawn last and hit-tested first.
    _subviews.push_back(std::move(moved));
    changed();
}

View* View::viewWithTag(int tag) {
    if (_tag == tag) return this;
    for (const auto& view : _subviews) {
        if (View* found = view->viewWithTag(tag)) return found;
    }
    return nullptr;
}

bool View::isDescendantOf(const View* ancestor) const {
    for (const View* view = this; view != nullptr; view = view->_superview) {
        if (view == ancestor) return true;
    }
    return false;
}

void View::setWindow(Window* window) {
    const bool moved = _window != window;
    _window = window;
    // Subviews get the window before this view's own didMoveToWindow runs, so that hook sees a
    // subtree already updated.
    for (const auto& view : _subviews) view->setWindow(window);
    if (window != nullptr) setNeedsLayout();
    if (moved) didMoveToWindow();
}

void View::setNeedsLayout() {
    _needsLayout = true;
    // Without a window the request is just remembered, and setWindow asks again later. While a
    // pass is posted, further requests join it.
    if (_window == nullptr || _layoutPosted) return;
    _layoutPosted = true;
    std::weak_ptr<bool> alive = _alive;
    RunLoop::getMain().post([this, alive] {
        auto stillAlive = alive.lock();
        if (!stillAlive || !*stillAlive) return;
        // Reset before the layout, so a request made during it can post a fresh pass.
        _layoutPosted = false;
        layoutIfNeeded();
    });
}

void View::layoutIfNeeded() {
    if (!_needsLayout) return;
    // Cleared before layoutSubviews, since clearing it afterwards would wipe out a request made
    // during the layout.
    _needsLayout = false;
    layoutSubviews();
}

void View::sizeToFit() {
    const Size size = sizeThatFits(_frame.size);
    setFrame(Rect{_frame.origin, size});
}

bool View::pointInside(Point point) const { return getBounds().contains(point); }

View* View::hitTest(Point point) {
    // An alpha of 0.01 or less counts as invisible, the same limit ViewRenderer uses. A point
    // outside this view also rules out its subviews, even where they stick out.
    if (_hidden || !_userInteractionEnabled || _alpha <= 0.01 || !pointInside(point)) return nullptr;
    // Goes from last to first because later subviews are drawn on top.
    for (auto it = _subviews.rbegin(); it != _subviews.rend(); ++it) {
        View* child = it->get();
        // Moves the point into the child's bounds: y 80 over a child at y 50 scrolled by 120
        // becomes 80 - 50 + 120 = 150.
        const Point inChild{point.x - child->_frame.origin.x + child->_boundsOrigin.x,
                            point.y - child->_frame.origin.y + child->_boundsOrigin.y};
        if (View* hit = child->hitTest(inChild)) return hit;
    }
    return this;
}

// An override that does not call the base method ends the climb to the superviews here; the other
// three phases work the same way.
void View::touchesBegan(const TouchSet& touches) {
    if (_superview != nullptr) _superview->touchesBegan(touches);
}

void View::touchesMoved(const TouchSet& touches) {
    if (_superview != nullptr) _superview->touchesMoved(touches);
}

void View::touchesEnded(const TouchSet& touches) {
    if (_superview != nullptr) _superview->touchesEnded(touches);
}

void View::touchesCancelled(const TouchSet& touches) {
    if (_superview != nullptr) _superview->touchesCancelled(touches);
}

bool View::endEditing(bool force) {
    bool resigned = true;
    // The view is asked to resign even when forced; force just turns its refusal into success.
    if (isFirstResponder()) resigned = resignFirstResponder() || force;
    // The list may change while a field resigns.
    const auto subviews = _subviews;
    // The call stands left of && so that one refusal does not keep the remaining subviews from
    // being asked.
    for (const auto& view : subviews) resigned = view->endEditing(force) && resigned;
    return resigned;
}

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion) {
    if (changes) changes();
    if (!completion) return;
    // The completion is told true whatever has happened to the views meanwhile.
    HostTimers::getMain().schedule(duration, [completion = std::move(completion)] { completion(true); });
}

}  // namespace host
}  // namespace kite
