#pragma once

namespace kite {
namespace player {

// In a build with the address sanitizer, the process does not end while a report is
// still being written on another thread: the reporting thread then ends it with the
// sanitizer's status instead of the run's, and the report is whole. The runtime's own
// threads are joined before the end; this covers the threads of the libraries it loads.
// A plain build does nothing here.
class SanitizerExit {
public:
    // First thing in main(): the wait then runs after the teardown of everything made
    // later, where a thread that outlived its tables would be caught.
    static void install();

private:
    static void waitForAReportUnderWay();
};

}  // namespace player
}  // namespace kite
