#include "host/ui/Keyboard.h"

#include "host/app/HostTimers.h"
#include "host/app/NotificationCenter.h"

namespace kite {
namespace host {

Keyboard& Keyboard::getShared() {
    // Never destroyed, like the run loop: views and other objects of the application that
    // static destructors or std::exit tear down still use it.
    static Keyboard* keyboard = new Keyboard();
    return *keyboard;
}

void Keyboard::show() {
    if (_shown) return;
    _shown = true;
    NotificationCenter::getDefault().post(kWillShow);
    HostTimers::getMain().schedule(kAnimationDuration, [] { NotificationCenter::getDefault().post(kDidShow); });
}

void Keyboard::hide() {
    if (!_shown) return;
    _shown = false;
    NotificationCenter::getDefault().post(kWillHide);
    HostTimers::getMain().schedule(kAnimationDuration, [] { NotificationCenter::getDefault().post(kDidHide); });
}

}  // namespace host
}  // namespace kite
