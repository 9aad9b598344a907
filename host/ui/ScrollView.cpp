/*
 * Moves content by shifting the origin of the view's bounds. Touches become drag steps in
 * touchesMoved, dragBy clamps them, and setContentOffset applies the offset and then calls
 * didScroll, where a subclass can react. The landing point is kept apart from the last point so
 * that endedAsTap can measure the whole distance.
 */
#include "host/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace kite {
namespace host {

ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

void ScrollView::setContentSize(Size size) {
    _contentSize = size;
    changed();
}

// Does not clamp: callers such as dragBy and scrollToEnd limit the offset themselves.
void ScrollView::setContentOffset(Point offset) {
    setBoundsOrigin(offset);
    didScroll();
}

bool ScrollView::canScroll() const {
    const Point max = getMaxContentOffset();
    return max.x > 0.0 || max.y > 0.0;
}

Point ScrollView::getMaxContentOffset() const {
    const Size size = getFrame().size;
    // Content 1000 high with insets 10 and 20 in a view 400 high gives 630. Content smaller than
    // the view gives 0, which also keeps the upper limit in dragBy's clamp from falling below the
    // lower.
    return Point{std::max(0.0, _contentSize.width + _contentInset.left + _contentInset.right - size.width),
                 std::max(0.0, _contentSize.height + _contentInset.top + _contentInset.bottom - size.height)};
}

void ScrollView::dragBy(double dx, double dy) {
    if (!_scrollEnabled) return;
    const Point max = getMaxContentOffset();
    const Point now = getContentOffset();
    // A drag comes to rest within the content; bouncing past its ends springs back.
    setContentOffset(Point{std::clamp(now.x - dx, 0.0, max.x), std::clamp(now.y - dy, 0.0, max.y)});
}

void ScrollView::scrollToEnd() {
    const Point max = getMaxContentOffset();
    setContentOffset(Point{getContentOffset().x, max.y});
}

void ScrollView::touchesBegan(const TouchSet& touches) {
    if (touches.empty()) return;
    _lastTouch = touches.front()->locationInView();
    _touchStart = _lastTouch;
}

bool ScrollView::endedAsTap(const TouchSet& touches, Point& contentPoint) const {
    // A finger that moved further than this scrolled instead of choosing.
    constexpr double kTapSlop = 10.0;
    if (touches.empty()) return false;
    const Point end = touches.front()->locationInView();
    // Moving by 6 and 8 is a distance of exactly 10 and still a tap.
    if (std::hypot(end.x - _touchStart.x, end.y - _touchStart.y) > kTapSlop) return false;
    contentPoint = convertFromWindow(end);
    return true;
}

void ScrollView::touchesMoved(const TouchSet& touches) {
    if (touches.empty()) return;
    const Point now = touches.front()->locationInView();
    dragBy(now.x - _lastTouch.x, now.y - _lastTouch.y);
    // Each step is measured from the previous one; without this, earlier movement would be applied
    // again.
    _lastTouch = now;
}

}  // namespace host
}  // namespace kite
