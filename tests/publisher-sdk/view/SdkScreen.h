#pragma once

#include <memory>

#include "host/app/HostTimers.h"
#include "host/device/Screen.h"
#include "host/ui/Window.h"

namespace kite {
namespace sdk {

// A key window of the default 375 x 667 screen whose root view is the game's and counts
// the touches that reach it.
class GameRootView : public host::View {
public:
    using View::View;
    void touchesBegan(const TouchSet&) override { ++touches; }
    int touches = 0;
};

struct SdkScreen {
    SdkScreen() {
        host::HostTimers::getMain().reset();
        host::Screen::getMain().setSize(host::Size{375, 667});
        window = std::make_shared<host::Window>(host::Screen::getMain().getBounds());
        game = std::make_shared<GameRootView>(host::Screen::getMain().getBounds());
        window->addSubview(game);
        window->makeKeyAndVisible();
    }
    ~SdkScreen() { host::HostTimers::getMain().reset(); }

    std::shared_ptr<host::Window> window;
    std::shared_ptr<GameRootView> game;
};

}  // namespace sdk
}  // namespace kite
