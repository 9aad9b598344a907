#pragma once

#include <chrono>
#include <ctime>

namespace kite {
namespace host {

// The host clock every reader of time goes through: the wall clock of the date services
// and the steady clock of frames, timers and animations. Tests move it forward instead of
// waiting (a day, two minutes); real time still passes underneath, unless the clock runs
// on virtual time, where only advance moves it, so a run repeats exactly.
class SystemClock {
public:
    // Seconds since 1970, with fractions.
    static double now();
    static time_t nowSeconds();
    // The steady clock, moved on by advance like the wall clock.
    static std::chrono::steady_clock::time_point steadyNow();
    // Milliseconds of the steady clock since a fixed start; on virtual time a whole number
    // of thousandths of a refresh divided once, so that equal runs read equal values.
    static double steadyMilliseconds();
    // On virtual time the seconds are taken to the nearest thousandth of a refresh.
    static void advance(double seconds);
    // From now on time stands still at the epoch (seconds since 1970) but for advance;
    // `refreshRate` is the screen's, whose refreshes the clock counts exactly.
    static void useVirtualTime(double epochSeconds, int refreshRate = 60);
    static bool isVirtual();
    // Moves the wall clock so that it reads the epoch now.
    static void setEpoch(double epochSeconds);
    static void reset();
};

}  // namespace host
}  // namespace kite
