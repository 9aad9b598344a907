#pragma once

#include <memory>
#include <string>

namespace kite {
class Scheduler;

namespace host {

// How a session runs its tasks and where it reports them.
class UrlSessionConfiguration {
public:
    // The scheduler whose posted functions run on the main thread; the application sets it
    // when it makes its scheduler, and sessions made afterwards report through it.
    static void setMainScheduler(const std::shared_ptr<Scheduler>& scheduler);
    static std::shared_ptr<Scheduler> getMainScheduler();

    // Main-thread delivery, a 60-second request time-out, partial downloads in the system's
    // temporary folder.
    static UrlSessionConfiguration defaultConfiguration();

    // Seconds a request may stay idle when it names no time-out of its own.
    double timeoutIntervalForRequest = 60;
    // Where download tasks keep their partial files between attempts.
    std::string downloadDirectory;
    // Every delegate call runs among this scheduler's posted functions, on its thread.
    std::shared_ptr<Scheduler> delegateScheduler;
};

}  // namespace host
}  // namespace kite
