#pragma once

#include <cstdint>

#include "host/ui/ViewController.h"

// Shows the engine's GL view, full screen, in every orientation, without status bar or
// home indicator.
class RootViewController : public kite::host::ViewController {
public:
    void loadView() override;
    uint32_t supportedInterfaceOrientations() const override { return kOrientationMaskAll; }
    bool shouldAutorotate() const override { return true; }
    bool prefersStatusBarHidden() const override { return true; }
    bool prefersHomeIndicatorAutoHidden() const override { return true; }
};
