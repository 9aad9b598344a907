#pragma once

#include <string>

#include "host/app/ApplicationDelegate.h"
#include "host/runtime/RuntimeObject.h"

namespace kite {
namespace host {

// The shared application object: its state, its delegate and the life-cycle changes.
// Each change tells the delegate first and then posts the matching notification, and
// changes that make no sense in the current state (becoming active while active, say)
// are ignored. As an object of the class runtime it is what service classes receive as
// their "application" argument.
class HostApplication : public RuntimeObject {
public:
    enum class State { Active = 0, Inactive = 1, Background = 2 };

    static HostApplication& getShared();
    // The shared application as an argument of the class runtime.
    static RuntimeValue getSharedValue();

    State getState() const { return _state; }
    ApplicationDelegate* getDelegate() const { return _delegate; }
    bool isTerminated() const { return _terminated; }

    bool isIdleTimerDisabled() const { return _idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { _idleTimerDisabled = disabled; }
    bool isStatusBarHidden() const { return _statusBarHidden; }
    void setStatusBarHidden(bool hidden) { _statusBarHidden = hidden; }
    int getStatusBarOrientation() const;

    bool openURL(const std::string& url);

    // Launches with the delegate (not owned) and makes the application active.
    void launch(ApplicationDelegate& delegate, const RuntimeValue& options = RuntimeValue());
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void receiveMemoryWarning();
    // Tells the delegate, posts the notification and stops the main run loop. Only the first call counts.
    void terminate();

    // Back to the state before launch, for tests that launch more than once.
    void reset();

private:
    HostApplication();

    State _state = State::Inactive;
    ApplicationDelegate* _delegate = nullptr;
    bool _launched = false;
    bool _terminated = false;
    bool _idleTimerDisabled = false;
    bool _statusBarHidden = false;
};

}  // namespace host
}  // namespace kite
