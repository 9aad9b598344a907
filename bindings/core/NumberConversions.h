#pragma once

// What the scalar conversions make of a script number, shared by the conversions from
// an se::Value and the bodies that read numbers straight from the engine's arguments,
// so both give the same value and the same refusal.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace kite {
namespace bindings {

// Toward zero, held at the type's limits; NaN gives 0.
template <typename T>
__attribute__((always_inline)) inline T saturatedNumber(double v) {
    if constexpr (sizeof(T) <= sizeof(int32_t)) {
        // Strictly between the limits' neighbours the cast truncates toward zero as trunc
        // does, and NaN is never inside.
        constexpr double below = static_cast<double>(std::numeric_limits<T>::lowest()) - 1.0;
        constexpr double above = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
        if (v > below && v < above) return static_cast<T>(v);
    }
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    if (t <= static_cast<double>(std::numeric_limits<T>::lowest())) return std::numeric_limits<T>::lowest();
    if (t >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(t);
}

// Integers of 32 bits and fewer: the saturated 32-bit value, narrow ones keep its low bits.
template <typename T>
__attribute__((always_inline)) inline bool integerFromNumber(double v, T* out) {
    if constexpr (std::is_same<T, uint32_t>::value) {
        *out = saturatedNumber<uint32_t>(v);
    } else {
        *out = static_cast<T>(saturatedNumber<int32_t>(v));
    }
    return true;
}

// NaN, as a double or once narrowed, is refused with 0.
__attribute__((always_inline)) inline bool floatFromNumber(double v, float* out) {
    if (!std::isnan(v)) {
        const float f = static_cast<float>(v);
        if (!std::isnan(f)) {
            *out = f;
            return true;
        }
    }
    *out = 0;
    return false;
}

__attribute__((always_inline)) inline bool doubleFromNumber(double v, double* out) {
    const bool ok = !std::isnan(v);
    *out = ok ? v : 0;
    return ok;
}

// The same of a small integer (an engine's untagged integer), without the double: what
// the forms above give its value, which every 32-bit integer type but uint32_t holds as
// is (narrow ones keep its low bits) and which never is NaN.
template <typename T>
__attribute__((always_inline)) inline bool integerFromSmallInteger(int32_t v, T* out) {
    if constexpr (std::is_same<T, uint32_t>::value) {
        *out = v < 0 ? 0u : static_cast<uint32_t>(v);
    } else {
        *out = static_cast<T>(v);
    }
    return true;
}

// An int32_t rounds to float as the double holding it exactly does.
__attribute__((always_inline)) inline bool floatFromSmallInteger(int32_t v, float* out) {
    *out = static_cast<float>(v);
    return true;
}

__attribute__((always_inline)) inline bool doubleFromSmallInteger(int32_t v, double* out) {
    *out = v;
    return true;
}

}  // namespace bindings
}  // namespace kite
