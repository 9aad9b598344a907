#pragma once

#include <ctime>

namespace kite {
namespace host {

// The wall clock the platform's date services read. Tests move it forward instead of
// waiting (a day, two minutes); real time still passes underneath.
class SystemClock {
public:
    // Seconds since 1970, with fractions.
    static double now();
    static time_t nowSeconds();
    static void advance(double seconds);
    static void reset();
};

}  // namespace host
}  // namespace kite
