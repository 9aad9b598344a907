#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "host/ui/Geometry.h"
#include "host/ui/Layer.h"
#include "host/ui/Touch.h"

typedef struct _cairo cairo_t;

namespace kite {
namespace host {

class Window;

// A rectangle on the screen that lays itself out, draws, holds subviews and receives
// touches. Layout is deferred: setNeedsLayout asks for a layout pass on the next turn
// of the main run loop once the view is on screen, as the platform does.
class View : public std::enable_shared_from_this<View> {
public:
    using TouchSet = std::vector<Touch*>;
    using Attribute = std::variant<std::string, bool, double>;
    // Named facts of a view beyond its geometry, in the order a tree dump lists them.
    using Attributes = std::vector<std::pair<std::string, Attribute>>;

    explicit View(Rect frame = Rect{});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The class the code made and the platform class it stands for.
    virtual std::string getClassName() const { return getKind(); }
    virtual std::string getKind() const { return "UIView"; }
    virtual void describe(Attributes& attributes) const {}

    const Rect& getFrame() const { return _frame; }
    void setFrame(const Rect& frame);
    // The bounds' origin is where the view's content starts (a scroll view's offset).
    Rect getBounds() const { return Rect{_boundsOrigin, _frame.size}; }
    void setBoundsOrigin(Point origin);
    Point getCenter() const;
    void setCenter(Point center);
    // The frame in the coordinates of the window the view is in.
    Rect getScreenFrame() const;
    Point convertFromWindow(Point point) const;

    double getContentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(double scale) { _contentScaleFactor = scale; }
    bool isMultipleTouchEnabled() const { return _multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { _multipleTouchEnabled = enabled; }
    const Color& getBackgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(const Color& color);
    bool isOpaque() const { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    bool isHidden() const { return _hidden; }
    void setHidden(bool hidden);
    double getAlpha() const { return _alpha; }
    void setAlpha(double alpha);
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    bool isUserInteractionEnabled() const { return _userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { _userInteractionEnabled = enabled; }
    bool getClipsToBounds() const { return _layer->getMasksToBounds(); }
    void setClipsToBounds(bool clips) { _layer->setMasksToBounds(clips); }
    Layer& getLayer() { return *_layer; }
    const Layer& getLayer() const { return *_layer; }
    // The device's insets while the view fills the screen.
    EdgeInsets getSafeAreaInsets() const;

    View* getSuperview() const { return _superview; }
    const std::vector<std::shared_ptr<View>>& getSubviews() const { return _subviews; }
    virtual void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, size_t index);
    void removeFromSuperview();
    void bringSubviewToFront(View* view);
    // The first view of the subtree (this one included) with the tag.
    View* viewWithTag(int tag);
    bool isDescendantOf(const View* ancestor) const;

    Window* getWindow() const { return _window; }
    void setWindow(Window* window);

    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    // The size the content asks for (labels: their text; others: none).
    virtual Size getIntrinsicContentSize() const { return Size{-1.0, -1.0}; }
    virtual Size sizeThatFits(Size size) const { return _frame.size; }
    void sizeToFit();

    // The deepest visible, interactive view under the point (in this view's coordinates).
    virtual View* hitTest(Point point);
    // Whether a touch that lands on it inside the window's root view is its own rather than
    // the root view's (a platform view laid into the game's view, such as a web page).
    virtual bool takesTouchesInsideRootView() const { return false; }
    virtual bool pointInside(Point point) const;

    // Touches a view does not handle go on to its superview, as along the responder chain.
    virtual void touchesBegan(const TouchSet& touches);
    virtual void touchesMoved(const TouchSet& touches);
    virtual void touchesEnded(const TouchSet& touches);
    virtual void touchesCancelled(const TouchSet& touches);

    // Gives up the keyboard of any text field in the subtree.
    bool endEditing(bool force);
    virtual bool isFirstResponder() const { return false; }
    virtual bool resignFirstResponder() { return true; }

    // What the view itself draws over its background and layers, in its own coordinates.
    virtual void drawContent(cairo_t* context) const {}

    // Runs the changes at once (model values change immediately) and the completion
    // once the duration has passed on the host clock.
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool)> completion = nullptr);

protected:
    static void changed();
    virtual void didMoveToWindow() {}

private:
    void setSuperview(View* superview) { _superview = superview; }

    Rect _frame;
    Point _boundsOrigin;
    double _contentScaleFactor = 1.0;
    bool _multipleTouchEnabled = false;
    bool _opaque = true;
    bool _hidden = false;
    double _alpha = 1.0;
    int _tag = 0;
    bool _userInteractionEnabled = true;
    bool _needsLayout = true;
    bool _layoutPosted = false;
    Color _backgroundColor;
    std::unique_ptr<Layer> _layer;
    View* _superview = nullptr;
    std::vector<std::shared_ptr<View>> _subviews;
    Window* _window = nullptr;
    // Shared with the posted layout pass, which must not touch a view that is gone.
    std::shared_ptr<bool> _alive;
};

}  // namespace host
}  // namespace kite
