#include "host/device/SystemClock.h"

#include <atomic>
#include <cmath>

namespace kite {
namespace host {

namespace {
std::atomic<double> offsetSeconds{0.0};
std::atomic<bool> virtualTime{false};
// Virtual time: seconds since 1970 and the steady clock's reading at its start.
std::atomic<double> virtualNow{0.0};
std::atomic<double> virtualStart{0.0};
const std::chrono::steady_clock::time_point steadyBase = std::chrono::steady_clock::now();

double realNow() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count();
}
}  // namespace

double SystemClock::now() {
    if (virtualTime.load()) return virtualNow.load();
    return realNow() + offsetSeconds.load();
}

time_t SystemClock::nowSeconds() { return static_cast<time_t>(std::floor(now())); }

std::chrono::steady_clock::time_point SystemClock::steadyNow() {
    if (virtualTime.load()) {
        const double elapsed = virtualNow.load() - virtualStart.load();
        return steadyBase + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(elapsed));
    }
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(offsetSeconds.load()));
}

void SystemClock::advance(double seconds) {
    if (virtualTime.load()) {
        virtualNow = virtualNow.load() + seconds;
        return;
    }
    offsetSeconds = offsetSeconds.load() + seconds;
}

void SystemClock::useVirtualTime(double epochSeconds) {
    virtualNow = epochSeconds;
    virtualStart = epochSeconds;
    virtualTime = true;
}

bool SystemClock::isVirtual() { return virtualTime.load(); }

void SystemClock::setEpoch(double epochSeconds) {
    if (virtualTime.load()) {
        // The steady clock keeps its pace: only the date moves.
        virtualStart = virtualStart.load() + (epochSeconds - virtualNow.load());
        virtualNow = epochSeconds;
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
