/*
 * Runs the application from start to end on the calling thread: the delegate is created by class
 * name, the application launched, the main loop run and background threads stopped before the
 * result is returned.
 */
#include "host/app/ApplicationMain.h"

#include "foundation/BackgroundThreads.h"
#include "foundation/Log.h"
#include "host/app/HostApplication.h"
#include "host/app/RunLoop.h"
#include "host/app/RunOutcome.h"
#include "host/runtime/ClassRegistry.h"

namespace kite {
namespace host {

int applicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName) {
    const std::string className = delegateClassName != nullptr ? delegateClassName : "";
    RuntimeObjectPtr object = ClassRegistry::getInstance().createInstance(className);
    // An unknown class and an object of another type both end as null here.
    auto* delegate = dynamic_cast<ApplicationDelegate*>(object.get());
    if (delegate == nullptr) {
        kite::log("applicationMain: no application delegate class named \"%s\"", className.c_str());
        return 1;
    }
    HostApplication& application = HostApplication::getShared();
    application.launch(*delegate);
    // The launch itself may already have terminated the application.
    if (!application.isTerminated()) RunLoop::getMain().run();
    // What the termination's handlers started ends before the process's tables go.
    BackgroundThreads::stopAll();
    return RunOutcome::getShared().finish(0);
}

}  // namespace host
}  // namespace kite
