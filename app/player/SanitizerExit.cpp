#include "app/player/SanitizerExit.h"

#include <cstdlib>
#include <thread>

namespace kite {
namespace player {

void SanitizerExit::install() {
#if defined(__SANITIZE_ADDRESS__)
    std::atexit(waitForAReportUnderWay);
#endif
}

// A report holds the sanitizer's thread registry from before its first line until its
// last, and starting a thread needs the registry: once a thread has started, no report
// is left half written.
void SanitizerExit::waitForAReportUnderWay() { std::thread([] {}).join(); }

}  // namespace player
}  // namespace kite
