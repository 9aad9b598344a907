#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace spine {

class MathUtil {
public:
    static constexpr float Pi = 3.1415926535897932385f;
    static constexpr float Pi_2 = Pi * 2;
    static constexpr float Deg_Rad = Pi / 180;
    static constexpr float Rad_Deg = 180 / Pi;
    // What the editor's runtime turns a quarter turn in degrees into, past pi / 2 radians: it
    // takes degrees to radians with pi to seven places (3.1415927), so its quarter turns are
    // longer by this, and its cosine of 90 degrees is this much below zero, not zero. Where a
    // scale of 0 leaves a bone's world transform without area, which side of zero such a
    // value falls on decides the pose the constraints find from it, so ours carries the same.
    static constexpr float QuarterTurnResidue = 2.3205103e-8f;

    template <typename T>
    static T min(T a, T b) { return a < b ? a : b; }
    template <typename T>
    static T max(T a, T b) { return a > b ? a : b; }
    template <typename T>
    static T clamp(T value, T lo, T hi) { return value < lo ? lo : (value > hi ? hi : value); }

    static float abs(float v) { return std::fabs(v); }
    template <typename T>
    static T sign(T v) { return v > 0 ? T(1) : (v < 0 ? T(-1) : T(0)); }
    static float sqrt(float v) { return std::sqrt(v); }
    static float sin(float r) { return std::sin(r); }
    static float cos(float r) { return std::cos(r); }
    static float sinDeg(float d) { return std::sin(d * Deg_Rad); }
    static float cosDeg(float d) { return std::cos(d * Deg_Rad); }
    // Sine and cosine of an angle in degrees, reduced by whole quarter turns in degrees (exact
    // there) before the polynomials, each quarter turn then lengthened by the editor's runtime's
    // residue, so 90, 180 and 270 give its near-zeros (of the same sign and size) and ones;
    // inline because the world transform asks for one pair per bone per frame. Angles beyond a
    // million degrees, and non-finite ones, go to the library.
    static void sinCosDeg(float degrees, float& outSin, float& outCos) {
        if (!(std::fabs(degrees) < 1e6f)) {
            sinCosDegFar(degrees, outSin, outCos);
            return;
        }
        // Rounding by the float shifter keeps the quadrant off the integer units.
        const float shifter = 12582912.0f;
        float quarters = (degrees * (1.0f / 90) + shifter) - shifter;
        int quadrant = (int)quarters;
        float x = (degrees - quarters * 90) * Deg_Rad + quarters * QuarterTurnResidue;
        float s, c;
        taylorSinCos(x, s, c);
        if (quadrant & 1) {
            float t = s;
            s = c;
            c = -t;
        }
        if (quadrant & 2) {
            s = -s;
            c = -c;
        }
        outSin = s;
        outCos = c;
    }
    // sinCosDeg of four angles at once, each lane through the very operations of the single
    // angle's path, so the results are the same to the bit; the world transform computes the
    // rotations of a skeleton's bones this way ahead of posing them. Lanes beyond a million
    // degrees, or not finite, are redone one at a time.
    static void sinCosDeg4(const float* degrees, float* outSin, float* outCos) {
#if defined(__SSE2__)
        __m128 d = _mm_loadu_ps(degrees);
        const __m128 shifter = _mm_set1_ps(12582912.0f);
        __m128 quarters = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(d, _mm_set1_ps(1.0f / 90)), shifter), shifter);
        __m128i quadrant = _mm_cvttps_epi32(quarters);
        __m128 x = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(d, _mm_mul_ps(quarters, _mm_set1_ps(90))), _mm_set1_ps(Deg_Rad)),
                              _mm_mul_ps(quarters, _mm_set1_ps(QuarterTurnResidue)));
        __m128 x2 = _mm_mul_ps(x, x), x4 = _mm_mul_ps(x2, x2);
        // The single path's sine lane adds x2 times a zero to its last coefficient, which
        // changes nothing for the finite x2 here, so that term is left out.
        __m128 sinLow = _mm_add_ps(_mm_set1_ps(1), _mm_mul_ps(x2, _mm_set1_ps(-1.0f / 6)));
        __m128 sinMid = _mm_add_ps(_mm_set1_ps(1.0f / 120), _mm_mul_ps(x2, _mm_set1_ps(-1.0f / 5040)));
        __m128 sinHigh = _mm_set1_ps(1.0f / 362880);
        __m128 sin = _mm_mul_ps(x, _mm_add_ps(sinLow, _mm_mul_ps(x4, _mm_add_ps(sinMid, _mm_mul_ps(x4, sinHigh)))));
        __m128 cosLow = _mm_add_ps(_mm_set1_ps(1), _mm_mul_ps(x2, _mm_set1_ps(-0.5f)));
        __m128 cosMid = _mm_add_ps(_mm_set1_ps(1.0f / 24), _mm_mul_ps(x2, _mm_set1_ps(-1.0f / 720)));
        __m128 cosHigh = _mm_add_ps(_mm_set1_ps(1.0f / 40320), _mm_mul_ps(x2, _mm_set1_ps(-1.0f / 3628800)));
        __m128 cos = _mm_add_ps(cosLow, _mm_mul_ps(x4, _mm_add_ps(cosMid, _mm_mul_ps(x4, cosHigh))));
        // Odd quadrants swap the pair and negate the new cosine; the second bit negates both.
        __m128i one = _mm_set1_epi32(1), two = _mm_set1_epi32(2);
        __m128 odd = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(quadrant, one), one));
        __m128 swappedSin = _mm_or_ps(_mm_and_ps(odd, cos), _mm_andnot_ps(odd, sin));
        __m128 swappedCos = _mm_or_ps(_mm_and_ps(odd, sin), _mm_andnot_ps(odd, cos));
        __m128i half = _mm_slli_epi32(_mm_and_si128(quadrant, two), 30);
        __m128i oddSign = _mm_slli_epi32(_mm_and_si128(quadrant, one), 31);
        _mm_storeu_ps(outSin, _mm_xor_ps(swappedSin, _mm_castsi128_ps(half)));
        _mm_storeu_ps(outCos, _mm_xor_ps(swappedCos, _mm_castsi128_ps(_mm_xor_si128(half, oddSign))));
        __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), d);
        int near = _mm_movemask_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(1e6f)));
        if (near == 0xF) return;
        for (int i = 0; i < 4; ++i) {
            if (!(near >> i & 1)) sinCosDegFar(degrees[i], outSin[i], outCos[i]);
        }
#else
        for (int i = 0; i < 4; ++i) sinCosDeg(degrees[i], outSin[i], outCos[i]);
#endif
    }
    // Taylor terms to the ninth and tenth powers, paired so the sums run side by side:
    // sin x = x * (1 + x2 s1 + x4 (s2 + x2 s3) + x4 x4 s4), with the cosine's terms in the
    // same shape, so one vector evaluates both. The sine's missing x2 term in its last pair is
    // a zero coefficient, which adds exactly nothing for the |x| <= pi/4 that come here.
    static void taylorSinCos(float x, float& outSin, float& outCos) {
        float x2 = x * x, x4 = x2 * x2;
#if defined(__SSE2__)
        __m128 vx2 = _mm_set1_ps(x2), vx4 = _mm_set1_ps(x4);
        __m128 low = _mm_add_ps(_mm_setr_ps(1, 1, 0, 0), _mm_mul_ps(vx2, _mm_setr_ps(-1.0f / 6, -0.5f, 0, 0)));
        __m128 mid = _mm_add_ps(_mm_setr_ps(1.0f / 120, 1.0f / 24, 0, 0),
                                _mm_mul_ps(vx2, _mm_setr_ps(-1.0f / 5040, -1.0f / 720, 0, 0)));
        __m128 high = _mm_add_ps(_mm_setr_ps(1.0f / 362880, 1.0f / 40320, 0, 0),
                                 _mm_mul_ps(vx2, _mm_setr_ps(0, -1.0f / 3628800, 0, 0)));
        __m128 sum = _mm_add_ps(low, _mm_mul_ps(vx4, _mm_add_ps(mid, _mm_mul_ps(vx4, high))));
        outSin = x * _mm_cvtss_f32(sum);
        outCos = _mm_cvtss_f32(_mm_shuffle_ps(sum, sum, _MM_SHUFFLE(1, 1, 1, 1)));
#else
        outSin = x * ((1 + x2 * (-1.0f / 6)) + x4 * ((1.0f / 120 + x2 * (-1.0f / 5040)) + x4 * (1.0f / 362880)));
        outCos = (1 + x2 * -0.5f) + x4 * ((1.0f / 24 + x2 * (-1.0f / 720)) + x4 * (1.0f / 40320 + x2 * (-1.0f / 3628800)));
#endif
    }
    static float atan2(float y, float x) { return std::atan2(y, x); }
    static float acos(float v) { return std::acos(v); }
    static float fmod(float a, float b) { return std::fmod(a, b); }
    // std::fmod(time, duration), exactly, for the looping track times every frame asks for: the
    // library's exact long division costs a few hundred instructions where the truncated
    // quotient and a fused multiply-add serve. The remainder is always representable, so x - n y
    // fused is exact once n is the true quotient, which the rounded division overshoots by at most
    // one below 2^52; negative, non-finite and huge arguments go to the library.
    static double loopRemainder(double x, double y);
    // The greatest float not above x: every comparison with a float (>=, <) it answers as x does.
    static float floatBelow(double x) {
        float f = (float)x;
        return (double)f > x ? std::nextafter(f, -INFINITY) : f;
    }
    static bool isNan(float v) { return std::isnan(v); }
    // std::round without the library's call, which costs more than the rest of a timeline's
    // step: truncated, then moved by one where the part cut off is a half or more. From 2^52
    // on every double is whole (or not a number), so it is returned as it is.
    __attribute__((always_inline)) static double roundHalfAway(double x) {
        if (!(std::fabs(x) < 4503599627370496.0)) return x;
        double whole = (double)(long long)x, cut = x - whole;
        return cut >= 0.5 ? whole + 1 : cut <= -0.5 ? whole - 1 : whole;
    }
    // wrapDegrees in double, for the sums of nearly equal angles a mix must tell apart.
    __attribute__((always_inline)) static double wrapDegreesExact(double degrees) {
        if (std::fabs(degrees) < 180) return degrees;
        if (std::fabs(degrees) >= 16384.0 * 360) return wrapDegrees((float)degrees);
        return degrees - (16384 - (int)(16384.499999999996 - degrees / 360)) * 360;
    }
    // Wraps an angle in degrees into [-180, 180); angles already there (the common case) are
    // returned as they are, which the general formula would also give. One test of the
    // magnitude: -180 itself takes the formula, which returns it as it is. The formula's
    // truncation is a floor only within its 16384 turns either way, and its integers
    // overflow not far past them; larger angles (a key or a constraint of any value a file
    // holds) and non-finite ones take the exact remainder instead.
    // Inline: the timelines wrap every rotation they apply, and out of line the call costs
    // more than the wrap.
    __attribute__((always_inline)) static float wrapDegrees(float degrees) {
        float magnitude = std::fabs(degrees);
        if (magnitude < 180) return degrees;
        if (magnitude < 16384 * 360) return degrees - (16384 - (int)(16384.499999999996 - degrees / 360)) * 360;
        return wrapDegreesFar(degrees);
    }
    // Wraps an angle in radians that is at most one turn out back into [-pi, pi].
    static float wrapPi(float radians) {
        if (radians > Pi) return radians - Pi_2;
        if (radians < -Pi) return radians + Pi_2;
        return radians;
    }
    static void sinCosDegFar(float degrees, float& outSin, float& outCos);
    __attribute__((cold)) static float wrapDegreesFar(float degrees);
    static float random();
    static float randomTriangular(float lo, float hi);
    static float randomTriangular(float lo, float hi, float mode);
    static float pow(float a, float b) { return std::pow(a, b); }
};

}  // namespace spine
