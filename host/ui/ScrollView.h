#pragma once

#include "host/ui/View.h"

namespace kite {
namespace host {

// A view whose content is larger than itself: the content offset is its bounds' origin,
// drags move it within the content size, subviews are clipped to the bounds.
class ScrollView : public View {
public:
    explicit ScrollView(Rect frame = Rect{});
    std::string getKind() const override { return "UIScrollView"; }

    Size getContentSize() const { return _contentSize; }
    void setContentSize(Size size);
    Point getContentOffset() const { return getBounds().origin; }
    void setContentOffset(Point offset);
    const EdgeInsets& getContentInset() const { return _contentInset; }
    void setContentInset(const EdgeInsets& inset) { _contentInset = inset; }
    bool isScrollEnabled() const { return _scrollEnabled; }
    void setScrollEnabled(bool enabled) { _scrollEnabled = enabled; }
    bool getBounces() const { return _bounces; }
    void setBounces(bool bounces) { _bounces = bounces; }
    bool getShowsVerticalScrollIndicator() const { return _showsVertical; }
    void setShowsVerticalScrollIndicator(bool shows) { _showsVertical = shows; }
    bool getShowsHorizontalScrollIndicator() const { return _showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool shows) { _showsHorizontal = shows; }
    // Whether the content is taller or wider than the view, so a drag moves it.
    bool canScroll() const;

    // The largest offset the content allows.
    Point getMaxContentOffset() const;
    // A finger moving the content by (dx, dy): the offset moves the other way, clamped.
    void dragBy(double dx, double dy);
    void scrollToEnd();

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;

protected:
    // Told after every change of the offset.
    virtual void didScroll() {}
    // Whether the lifting finger barely moved since it landed (a tap, not a drag); the
    // point where it lifted, in the content's coordinates.
    bool endedAsTap(const TouchSet& touches, Point& contentPoint) const;

private:
    Size _contentSize;
    EdgeInsets _contentInset;
    bool _scrollEnabled = true;
    bool _bounces = true;
    bool _showsVertical = true;
    bool _showsHorizontal = true;
    Point _lastTouch;
    Point _touchStart;
};

}  // namespace host
}  // namespace kite
