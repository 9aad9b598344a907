#pragma once

#include <cstdint>

namespace kite {

// The one generator behind every varied particle quantity: MT19937, seeded once from
// the platform's random device on first use.
class ParticleRandom {
public:
    // A fresh value in [-1, 1]: 2 * (x * 2^-32) - 1 in single precision.
    static float next();
    // Restarts the sequence from seed, so that a run can be repeated.
    static void seed(uint32_t seed);
};

}  // namespace kite
