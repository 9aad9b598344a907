#pragma once

#include "host/runtime/RuntimeValue.h"

namespace kite {
namespace host {

class HostApplication;

// What the application tells its delegate about its life cycle. Launch options are a
// dictionary object or nil.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunchingWithOptions(HostApplication& application, const RuntimeValue& options) = 0;
    virtual void applicationWillResignActive(HostApplication& application) {}
    virtual void applicationDidBecomeActive(HostApplication& application) {}
    virtual void applicationDidEnterBackground(HostApplication& application) {}
    virtual void applicationWillEnterForeground(HostApplication& application) {}
    virtual void applicationWillTerminate(HostApplication& application) {}
    virtual void applicationDidReceiveMemoryWarning(HostApplication& application) {}
};

}  // namespace host
}  // namespace kite
