/*
 * Checks which view controller the SDK takes as the current one: the root controller of the
 * normal-level window, even when an alert-level window is key, and null when the window has no
 * controller.
 */
#include <gtest/gtest.h>

#include <memory>

#include "host/device/Screen.h"
#include "host/ui/ViewController.h"
#include "host/ui/Window.h"
#include "publisher-sdk/device/QLTool.h"

namespace kite {
namespace sdk {
namespace {

using host::ViewController;
using host::Window;

// Makes the window key as well as visible, so the last one shown is the key window. A null root
// leaves it without a controller.
std::shared_ptr<Window> shownWindow(double level, std::shared_ptr<ViewController> root) {
    auto window = std::make_shared<Window>(host::Screen::getMain().getBounds());
    window->setWindowLevel(level);
    if (root) window->setRootViewController(root);
    window->makeKeyAndVisible();
    return window;
}

TEST(QLToolTest, TheGameWindowsControllerEvenUnderAnAlertWindow) {
    auto game = std::make_shared<ViewController>();
    auto gameWindow = shownWindow(Window::kLevelNormal, game);
    EXPECT_EQ(QLTool::getCurrentVC(), game);

    // An alert window made key afterwards does not take the SDK's pages.
    auto alert = std::make_shared<ViewController>();
    auto alertWindow = shownWindow(Window::kLevelAlert, alert);
    ASSERT_EQ(Window::getKeyWindow(), alertWindow.get());
    EXPECT_EQ(QLTool::getCurrentVC(), game);
}

// The window does have a content view, so a plain view without a root controller is not enough to
// yield one.
TEST(QLToolTest, AWindowWithoutControllersGivesNone) {
    auto window = std::make_shared<Window>(host::Screen::getMain().getBounds());
    window->addSubview(std::make_shared<host::View>(window->getBounds()));
    window->makeKeyAndVisible();
    EXPECT_EQ(QLTool::getCurrentVC(), nullptr);
}

}  // namespace
}  // namespace sdk
}  // namespace kite
