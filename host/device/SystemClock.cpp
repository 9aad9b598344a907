#include "host/device/SystemClock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace kite {
namespace host {

namespace {
std::atomic<double> offsetSeconds{0.0};
}

double SystemClock::now() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count() + offsetSeconds.load();
}

time_t SystemClock::nowSeconds() { return static_cast<time_t>(std::floor(now())); }

void SystemClock::advance(double seconds) { offsetSeconds = offsetSeconds.load() + seconds; }

void SystemClock::reset() { offsetSeconds = 0.0; }

}  // namespace host
}  // namespace kite
