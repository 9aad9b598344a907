/*
 * Runs the application's life cycle as a state machine over Active, Inactive and Background.
 * launch comes first, because the other changes return early until it has stored the delegate, and
 * after terminate they are refused until reset. Fields are updated before the delegate and the
 * observers are called, so a callback that asks for the state sees the new one.
 */
#include "host/app/HostApplication.h"

#include "host/app/NotificationCenter.h"
#include "host/app/RunLoop.h"
#include "host/device/HostDevice.h"
#include "host/device/UrlOpener.h"

namespace kite {
namespace host {

HostApplication& HostApplication::getShared() {
    // The cast holds because getSharedValue wraps a HostApplication it builds itself, so both
    // accessors reach the same object.
    return *static_cast<HostApplication*>(getSharedValue().getObject().get());
}

RuntimeValue HostApplication::getSharedValue() {
    // Never destroyed: service objects may hold it past the end of main.
    static const RuntimeValue* shared = new RuntimeValue(RuntimeObjectPtr(new HostApplication()));
    return *shared;
}

HostApplication::HostApplication() : RuntimeObject("UIApplication") {}

int HostApplication::getStatusBarOrientation() const { return HostDevice::getInstance().getStatusBarOrientation(); }

bool HostApplication::openURL(const std::string& url) { return UrlOpener::getInstance().open(url); }

void HostApplication::launch(ApplicationDelegate& delegate, const RuntimeValue& options) {
    if (_launched) return;
    // Set before the delegate is called, so a launch from inside its callback returns at once.
    _launched = true;
    _delegate = &delegate;
    _state = State::Inactive;
    delegate.applicationDidFinishLaunchingWithOptions(*this, options);
    NotificationCenter::getDefault().post(NotificationCenter::kDidFinishLaunching);
    // Has no effect if the delegate or an observer terminated the application during launch.
    becomeActive();
}

void HostApplication::resignActive() {
    if (!_launched || _terminated || _state != State::Active) return;
    _state = State::Inactive;
    _delegate->applicationWillResignActive(*this);
    NotificationCenter::getDefault().post(NotificationCenter::kWillResignActive);
}

void HostApplication::becomeActive() {
    if (!_launched || _terminated || _state != State::Inactive) return;
    _state = State::Active;
    _delegate->applicationDidBecomeActive(*this);
    NotificationCenter::getDefault().post(NotificationCenter::kDidBecomeActive);
}

void HostApplication::enterBackground() {
    if (!_launched || _terminated || _state == State::Background) return;
    // An active application passes through Inactive, so the delegate hears that it resigns before
    // it hears of the background. For an inactive one this call returns early.
    resignActive();
    _state = State::Background;
    _delegate->applicationDidEnterBackground(*this);
    NotificationCenter::getDefault().post(NotificationCenter::kDidEnterBackground);
}

void HostApplication::enterForeground() {
    if (!_launched || _terminated || _state != State::Background) return;
    // becomeActive below accepts no state but Inactive, so going straight from Background would be
    // ignored.
    _state = State::Inactive;
    _delegate->applicationWillEnterForeground(*this);
    NotificationCenter::getDefault().post(NotificationCenter::kWillEnterForeground);
    becomeActive();
}

void HostApplication::receiveMemoryWarning() {
    if (!_launched || _terminated) return;
    _delegate->applicationDidReceiveMemoryWarning(*this);
    NotificationCenter::getDefault().post(NotificationCenter::kDidReceiveMemoryWarning);
}

void HostApplication::terminate() {
    if (!_launched || _terminated) return;
    // Set before the callbacks, so a terminate called from one of them does not run them twice.
    _terminated = true;
    _delegate->applicationWillTerminate(*this);
    NotificationCenter::getDefault().post(NotificationCenter::kWillTerminate);
    RunLoop::getMain().stop();
}

void HostApplication::reset() {
    _state = State::Inactive;
    _delegate = nullptr;
    _launched = false;
    // Left set, this would let launch run again but make its becomeActive return early.
    _terminated = false;
    _idleTimerDisabled = false;
    _statusBarHidden = false;
    // Termination stopped the main loop; the next launch runs it again.
    RunLoop::getMain().resume();
}

}  // namespace host
}  // namespace kite
