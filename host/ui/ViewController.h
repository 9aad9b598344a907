#pragma once

#include <cstdint>
#include <memory>

#include "host/ui/View.h"

namespace kite {
namespace host {

// Owns a view and answers the platform's questions about how it is shown.
class ViewController {
public:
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

    bool automaticallyAdjustsScrollViewInsets = true;
    bool extendedLayoutIncludesOpaqueBars = false;
    uint32_t edgesForExtendedLayout = 15;

private:
    std::shared_ptr<View> _view;
};

}  // namespace host
}  // namespace kite
