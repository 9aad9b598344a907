/*
 * Draws each value from one engine in a function-local static, so next() and seed() share a single
 * sequence, whichever is called first.
 */
#include "particle/ParticleRandom.h"

#include <random>

namespace kite {

namespace {
std::mt19937& generator() {
    static std::mt19937 engine([] {
        std::random_device device("/dev/urandom");
        return static_cast<std::mt19937::result_type>(device());
    }());
    return engine;
}
}  // namespace

float ParticleRandom::next() {
    const float x = static_cast<float>(generator()());
    // The largest draws round up to 2^32 as floats, so exactly 1 can occur.
    return x * 2.3283064365386963e-10f * 2.0f - 1.0f;
}

void ParticleRandom::seed(uint32_t seed) { generator().seed(seed); }

}  // namespace kite
