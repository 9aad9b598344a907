#include "spine/runtime/MathUtil.h"

#include <cmath>
#include <random>

namespace spine {

static std::mt19937& generator() {
    static std::mt19937 engine(0x5eed);
    return engine;
}

void MathUtil::sinCosDegFar(float degrees, float& outSin, float& outCos) {
    outSin = std::sin(degrees * Deg_Rad);
    outCos = std::cos(degrees * Deg_Rad);
}

float MathUtil::wrapDegreesFar(float degrees) {
    // The remainder of a float by 360 is exact, and so is the one step into range; a
    // non-finite angle gives NaN and skips both tests.
    float turn = std::fmod(degrees, 360.0f);
    if (turn >= 180) return turn - 360;
    if (turn < -180) return turn + 360;
    return turn;
}

double MathUtil::loopRemainder(double x, double y) {
    if (!(x >= 0 && y > 0)) return std::fmod(x, y);
    if (x < y) return x;
    double quotient = x / y;
    if (!(quotient < 4503599627370496.0)) return std::fmod(x, y);
    double n = std::trunc(quotient);
    double r = std::fma(-n, y, x);
    // Rounding to nearest never takes the quotient below a whole number it reaches, but may
    // take it up to the next one: the rest is then negative and n one too many.
    return r < 0 ? std::fma(-(n - 1), y, x) : r;
}

float MathUtil::random() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator()); }

float MathUtil::randomTriangular(float lo, float hi) { return randomTriangular(lo, hi, (lo + hi) * 0.5f); }

float MathUtil::randomTriangular(float lo, float hi, float mode) {
    float u = random();
    float d = hi - lo;
    if (u <= (mode - lo) / d) return lo + std::sqrt(u * d * (mode - lo));
    return hi - std::sqrt((1 - u) * d * (hi - mode));
}

}  // namespace spine
