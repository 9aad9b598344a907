#include "spine/runtime/MathUtil.h"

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

float MathUtil::random() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator()); }

float MathUtil::randomTriangular(float lo, float hi) { return randomTriangular(lo, hi, (lo + hi) * 0.5f); }

float MathUtil::randomTriangular(float lo, float hi, float mode) {
    float u = random();
    float d = hi - lo;
    if (u <= (mode - lo) / d) return lo + std::sqrt(u * d * (mode - lo));
    return hi - std::sqrt((1 - u) * d * (hi - mode));
}

}  // namespace spine
