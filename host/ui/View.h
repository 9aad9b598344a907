#pragma once

#include <memory>
#include <vector>

#include "host/ui/Geometry.h"
#include "host/ui/Touch.h"

namespace kite {
namespace host {

class Window;

// A rectangle on the screen that lays itself out and receives touches. Layout is
// deferred: setNeedsLayout asks for a layout pass on the next turn of the main run
// loop once the view is on screen, as the platform does.
class View {
public:
    using TouchSet = std::vector<Touch*>;

    explicit View(Rect frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const Rect& getFrame() const { return _frame; }
    void setFrame(const Rect& frame);
    Rect getBounds() const { return Rect{Point{}, _frame.size}; }

    double getContentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(double scale) { _contentScaleFactor = scale; }
    bool isMultipleTouchEnabled() const { return _multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { _multipleTouchEnabled = enabled; }
    const Color& getBackgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(const Color& color) { _backgroundColor = color; }
    bool isOpaque() const { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    // The device's insets while the view fills the screen.
    EdgeInsets getSafeAreaInsets() const;

    Window* getWindow() const { return _window; }
    void setWindow(Window* window);

    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews() {}

    virtual void touchesBegan(const TouchSet& touches) {}
    virtual void touchesMoved(const TouchSet& touches) {}
    virtual void touchesEnded(const TouchSet& touches) {}
    virtual void touchesCancelled(const TouchSet& touches) {}

private:
    Rect _frame;
    double _contentScaleFactor = 1.0;
    bool _multipleTouchEnabled = false;
    bool _opaque = true;
    bool _needsLayout = true;
    bool _layoutPosted = false;
    Color _backgroundColor;
    Window* _window = nullptr;
    // Shared with the posted layout pass, which must not touch a view that is gone.
    std::shared_ptr<bool> _alive;
};

}  // namespace host
}  // namespace kite
