#pragma once

#include <map>
#include <memory>
#include <vector>

#include "host/ui/View.h"
#include "host/ui/ViewController.h"

namespace kite {
namespace host {

// A window on the screen. Its root view (the root view controller's view, or the first
// subview added) is the game's; views added above it (the SDK's screens) get the touches
// that land on them, every other touch goes to the root view.
class Window : public View {
public:
    static constexpr double kLevelNormal = 0.0;
    static constexpr double kLevelStatusBar = 1000.0;
    static constexpr double kLevelAlert = 2000.0;

    explicit Window(Rect frame);
    ~Window() override;

    std::string getKind() const override { return "UIWindow"; }

    void setRootViewController(std::shared_ptr<ViewController> controller);
    const std::shared_ptr<ViewController>& getRootViewController() const { return _rootViewController; }
    // The view touches go to when no view above it takes them; null while the window shows nothing.
    View* getRootView() const;

    double getWindowLevel() const { return _windowLevel; }
    void setWindowLevel(double level) { _windowLevel = level; }

    void makeKeyAndVisible();
    bool isKeyWindow() const { return getKeyWindow() == this; }
    static Window* getKeyWindow();
    // The windows that are shown, lowest level first (equal levels in order of creation).
    static std::vector<Window*> getVisibleWindows();

    // Hands a phase of touches to the views they landed on: a new touch goes to the
    // topmost interactive view under it, later phases follow it there.
    void deliverTouches(Touch::Phase phase, const View::TouchSet& touches);

private:
    View* targetFor(Touch& touch);

    std::shared_ptr<ViewController> _rootViewController;
    double _windowLevel = kLevelNormal;
    bool _shown = false;
};

}  // namespace host
}  // namespace kite
