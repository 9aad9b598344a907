#pragma once

#include <memory>
#include <vector>

#include "host/ui/View.h"
#include "host/ui/ViewController.h"

namespace kite {
namespace host {

// The window that fills the screen. Its root view (the root view controller's view, or
// the first subview added) receives every touch.
class Window : public View {
public:
    explicit Window(Rect frame);
    ~Window() override;

    void setRootViewController(std::shared_ptr<ViewController> controller);
    const std::shared_ptr<ViewController>& getRootViewController() const { return _rootViewController; }
    void addSubview(std::shared_ptr<View> view);
    // The view touches go to; null while the window shows nothing.
    View* getRootView() const;

    void makeKeyAndVisible();
    bool isKeyWindow() const { return getKeyWindow() == this; }
    static Window* getKeyWindow();

    // Hands a phase of touches to the root view.
    void deliverTouches(Touch::Phase phase, const View::TouchSet& touches);

private:
    std::shared_ptr<ViewController> _rootViewController;
    std::vector<std::shared_ptr<View>> _subviews;
};

}  // namespace host
}  // namespace kite
