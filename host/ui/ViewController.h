#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "host/ui/View.h"

namespace kite {
namespace host {

// Owns a view and answers the platform's questions about how it is shown, and shows
// other controllers over itself.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    static constexpr double kPresentationDuration = 0.3;

    // Orientation mask bits: portrait 2, upside down 4, landscape right 8, landscape left 16.
    static constexpr uint32_t kOrientationMaskAll = 30;

    virtual ~ViewController();

    // Loads the view on first use.
    const std::shared_ptr<View>& getView();
    void setView(std::shared_ptr<View> view) { _view = std::move(view); }
    bool isViewLoaded() const { return _view != nullptr; }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void didRotateFromInterfaceOrientation(int fromOrientation) {}
    virtual void didReceiveMemoryWarning() {}
    virtual uint32_t supportedInterfaceOrientations() const { return 2; }
    virtual bool shouldAutorotate() const { return true; }
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual bool prefersHomeIndicatorAutoHidden() const { return false; }

    // The controller's view covers the window this one is in (the key window when this one
    // is not on screen); the completion runs once it has slid in.
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = nullptr);
    // Takes the controller this one presents (or, when it presents none, this one) off screen.
    void dismissViewController(bool animated, std::function<void()> completion = nullptr);
    const std::shared_ptr<ViewController>& getPresentedViewController() const { return _presented; }
    ViewController* getPresentingViewController() const { return _presenting; }

    bool automaticallyAdjustsScrollViewInsets = true;
    bool extendedLayoutIncludesOpaqueBars = false;
    uint32_t edgesForExtendedLayout = 15;

private:
    std::shared_ptr<View> _view;
    std::shared_ptr<ViewController> _presented;
    ViewController* _presenting = nullptr;
};

}  // namespace host
}  // namespace kite
