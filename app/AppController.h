#pragma once

#include <memory>

#include "host/app/ApplicationDelegate.h"
#include "host/runtime/RuntimeObject.h"
#include "host/ui/Window.h"

class RootViewController;

namespace kite {
class Application;
}

// The platform application delegate: turns the launch and the life-cycle notifications
// into engine calls and hands them on to the service classes and the publisher SDK.
class AppController : public kite::host::RuntimeObject, public kite::host::ApplicationDelegate {
public:
    static constexpr const char* kClassName = "AppController";

    // Makes the class known to the class runtime, so the program entry can name it.
    static void registerClass();

    AppController();
    ~AppController() override;

    bool applicationDidFinishLaunchingWithOptions(kite::host::HostApplication& application,
                                                  const kite::host::RuntimeValue& options) override;
    void applicationWillResignActive(kite::host::HostApplication& application) override;
    void applicationDidBecomeActive(kite::host::HostApplication& application) override;
    void applicationDidEnterBackground(kite::host::HostApplication& application) override;
    void applicationWillEnterForeground(kite::host::HostApplication& application) override;
    void applicationWillTerminate(kite::host::HostApplication& application) override;
    void applicationDidReceiveMemoryWarning(kite::host::HostApplication& application) override {}

    const std::shared_ptr<kite::host::Window>& window() const { return _window; }
    void setWindow(std::shared_ptr<kite::host::Window> window) { _window = std::move(window); }
    const std::shared_ptr<RootViewController>& viewController() const { return _viewController; }

    // The game's application object while it lives; null before launch and after termination.
    static kite::Application* getApplication();

private:
    static void tellPublisherSdk(const char* selector);

    std::shared_ptr<kite::host::Window> _window;
    std::shared_ptr<RootViewController> _viewController;
};
