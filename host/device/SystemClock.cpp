#include "host/device/SystemClock.h"

#include <atomic>
#include <cmath>

namespace kite {
namespace host {

namespace {
std::atomic<double> offsetSeconds{0.0};
std::atomic<bool> virtualTime{false};
// Virtual time is a whole count of steps since its start, each a thousandth of a refresh,
// so that a refresh is exactly 1000 steps and k refreshes read as k * 1000 / rate
// milliseconds: sums of fractions of a second would drift by their rounding.
std::atomic<int64_t> virtualSteps{0};
std::atomic<int> virtualRefreshRate{60};
// Seconds since 1970 at step 0.
std::atomic<double> virtualEpoch{0.0};
const std::chrono::steady_clock::time_point steadyBase = std::chrono::steady_clock::now();

double realNow() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count();
}

double stepsPerSecond() { return 1000.0 * virtualRefreshRate.load(); }

double virtualElapsedSeconds() { return static_cast<double>(virtualSteps.load()) / stepsPerSecond(); }
}  // namespace

double SystemClock::now() {
    if (virtualTime.load()) return virtualEpoch.load() + virtualElapsedSeconds();
    return realNow() + offsetSeconds.load();
}

time_t SystemClock::nowSeconds() { return static_cast<time_t>(std::floor(now())); }

std::chrono::steady_clock::time_point SystemClock::steadyNow() {
    if (virtualTime.load()) {
        return steadyBase + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(virtualElapsedSeconds()));
    }
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(offsetSeconds.load()));
}

double SystemClock::steadyMilliseconds() {
    if (virtualTime.load()) return static_cast<double>(virtualSteps.load()) / virtualRefreshRate.load();
    return std::chrono::duration<double, std::milli>(steadyNow() - steadyBase).count();
}

void SystemClock::advance(double seconds) {
    if (virtualTime.load()) {
        virtualSteps = virtualSteps.load() + std::llround(seconds * stepsPerSecond());
        return;
    }
    offsetSeconds = offsetSeconds.load() + seconds;
}

void SystemClock::useVirtualTime(double epochSeconds, int refreshRate) {
    virtualRefreshRate = refreshRate > 0 ? refreshRate : 60;
    virtualSteps = 0;
    virtualEpoch = epochSeconds;
    virtualTime = true;
}

bool SystemClock::isVirtual() { return virtualTime.load(); }

void SystemClock::setEpoch(double epochSeconds) {
    if (virtualTime.load()) {
        // The steady clock keeps its pace: only the date moves.
        virtualEpoch = epochSeconds - virtualElapsedSeconds();
        return;
    }
    offsetSeconds = epochSeconds - realNow();
}

void SystemClock::reset() {
    offsetSeconds = 0.0;
    virtualTime = false;
}

}  // namespace host
}  // namespace kite
