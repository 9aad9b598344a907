#pragma once

#include <cmath>

#include "spine/runtime/HotInline.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/Timeline.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace spine {

// A timeline whose values between keys follow a curve per key: linear, stepped, or a
// Bézier sampled into BEZIER_SIZE floats (its type, then nine x, y points).
class CurveTimeline : public Timeline {
public:
    enum { LINEAR = 0, STEPPED = 1, BEZIER = 2, BEZIER_SIZE = 10 * 2 - 1 };

    explicit CurveTimeline(int frameCount, StateRule rule = StateRule_Apply, DirectKind direct = Direct_None);
    ~CurveTimeline() override;

    size_t getFrameCount() const { return _curves.size() / BEZIER_SIZE + 1; }
    void setLinear(size_t frameIndex);
    void setStepped(size_t frameIndex);
    void setCurve(size_t frameIndex, double cx1, double cy1, double cx2, double cy2);
    // Inline: every keyed timeline asks once per frame, and most keys are linear.
    SPINE_HOT_INLINE float getCurvePercent(size_t frameIndex, float percent) {
        return curvePercentTo(frameIndex + 1, percent);
    }
    // getCurvePercent of the curve that leads to key `key`, which is at least 1: the index
    // test counts the curve's end, so it needs no subtraction first.
    SPINE_HOT_INLINE float curvePercentTo(size_t key, float percent) {
        return curvePercentAlong(key, MathUtil::clamp(percent, 0.0f, 1.0f));
    }
    float getCurveType(size_t frameIndex);
    // Whoever takes the curves to write may change them: the values kept below are dropped,
    // and the curves are no longer known to be linear.
    Vector<float>& getCurves() {
        forgetKeyed();
        _curved = UnknownCurves;
        noteCurved();
        return _curves;
    }

protected:
    // curvePercentTo for the fraction 1 - (time - t1) / (t0 - t1) of the way from key
    // key - 1 at t0 to key `key` at t1, where t0 <= time < t1. Those two bounds hold for any
    // keys, sorted or not, when keyAfter found `key` for a time not before the first key and
    // before the last: each of its steps keeps a key at or before the time below and one
    // after it above. Rounding is monotonic, so 0 < t1 - time <= t1 - t0 stays so rounded,
    // the quotient rounds into (0, 1] and the fraction into [0, 1): the clamp would change
    // nothing. NaN in a key or the time gives NaN, which the clamp passes through as well.
    // Linear: the caller knows every curve is linear (its kind says so).
    template <bool Linear = false>
    SPINE_HOT_INLINE float curvePercentBetweenKeys(size_t key, float fraction) {
        if (Linear) return fraction;
        return curvePercentAlong(key, fraction);
    }

    // The values a subclass interpolated between two keys at the last time it was asked
    // for. Skeletons of one data playing an animation in step (a crowd, copies started
    // together) ask each timeline for the same time one after another, so the key search and
    // the curve run once for all of them; a time that differs costs one comparison. Anything
    // that may change keys or curves forgets them, so a later ask computes them again.
    SPINE_HOT_INLINE bool recallKeyed(double time, float* values, int count) const {
        if (time != _keyedTime) return false;
        for (int i = 0; i < count; ++i) values[i] = _keyed[i];
        return true;
    }
    SPINE_HOT_INLINE void keepKeyed(double time, const float* values, int count) {
        _keyedTime = time;
        for (int i = 0; i < count; ++i) _keyed[i] = values[i];
    }
#if defined(__SSE2__)
    // keepKeyed of the two values in the low half of a register, stored as they are.
    SPINE_HOT_INLINE void keepKeyedPair(double time, __m128 values) {
        _keyedTime = time;
        _mm_storel_pi(reinterpret_cast<__m64*>(_keyed), values);
    }
#endif
    // recallKeyed and keepKeyed for values interpolated in double at a time in double.
    bool recallKeyedExact(double time, double* values) const {
        if (time != _keyedExactTime) return false;
        values[0] = _keyedExact[0];
        values[1] = _keyedExact[1];
        return true;
    }
    void keepKeyedExact(double time, const double* values) {
        _keyedExactTime = time;
        _keyedExact[0] = values[0];
        _keyedExact[1] = values[1];
    }
    // NaN equals no time, so nothing is recalled until something was kept.
    void forgetKeyed() {
        _keyedTime = NAN;
        _keyedExactTime = NAN;
    }

    // curvePercentTo in double: the curve to key `key` at `fraction`, its sampled points read
    // as they are kept and the rest computed in double.
    SPINE_HOT_INLINE double curvePercentExact(size_t key, double fraction) const {
        return curvePercentAlong(key, fraction < 0 ? 0.0 : fraction > 1 ? 1.0 : fraction);
    }

    // The index of the first key after `time`, among the whole keys of `entries` floats each
    // (time first) in `size` floats, for a time at or after the first key's and before the
    // last key's: the search of Animation::binarySearch, counted in keys and unsigned, so
    // neither it nor the curve's index needs a signed division. Two and three keys, the
    // common counts, are told by the size alone, without dividing it.
    // A time in double is compared with the keys as it is, each key widened to double.
    template <typename Time>
    static SPINE_HOT_INLINE size_t keyAfter(const float* frames, size_t size, size_t entries, Time time) {
        if (size < 3 * entries) return 1;
        // The search's single step for three keys, without its bookkeeping.
        if (size < 4 * entries) return frames[entries] <= time ? 2 : 1;
        size_t low = 0, high = size / entries - 2, current = high >> 1;
        while (true) {
            if (frames[(current + 1) * entries] <= time) {
                low = current + 1;
            } else {
                high = current;
            }
            if (low == high) return low + 1;
            current = (low + high) >> 1;
        }
    }

    // The `entries - 1` values of keys laid out as (time, values...) at `time`, which is at
    // or after the first key: the last key's values past it, else the surrounding keys'
    // values interpolated along the earlier key's curve. Returns the offset of the earlier
    // key, whose stepped values (flags, directions) hold until the next key.
    size_t keyedValues(Vector<float>& frames, int entries, float time, float* out);
    // keyedValues at a time in double, the values interpolated in double.
    size_t keyedValuesExact(Vector<float>& frames, int entries, double time, double* out);

private:
    // The curve to key `key` at `percent`, a value in [0, 1] or NaN: in float for the
    // timelines' step, in double (the sampled points read as they are kept) where a value
    // is interpolated in double.
    template <typename T>
    SPINE_HOT_INLINE T curvePercentAlong(size_t key, T percent) const {
        size_t end = key * BEZIER_SIZE;
        if (end > _curves.size()) return percent;
        const float* curve = _curves.buffer() + end - BEZIER_SIZE;
        float type = curve[0];
        if (type == LINEAR) return percent;
        if (type == STEPPED) return 0;
        return bezierPercent(end - BEZIER_SIZE + 1, percent);
    }

    // The sampled curve whose points start at `i`, at `percent` of the way along x.
    template <typename T>
    SPINE_HOT_INLINE T bezierPercent(size_t i, T percent) const {
        const float* points = _curves.buffer() + i;
        const size_t count = (BEZIER_SIZE - 1) / 2;
        size_t k = firstPointAtOrPast(points, percent);
        if (k == 0) {
            T x = points[0];
            return x != 0 ? points[1] * percent / x : 0;
        }
        const float* at = points + 2 * k;
        T prevX = at[-2], prevY = at[-1];
        if (k == count) return prevX < 1 ? prevY + (1 - prevY) * (percent - prevX) / (1 - prevX) : prevY;
        return prevY + (at[1] - prevY) * (percent - prevX) / (at[0] - prevX);
    }

    // The index of the first of the nine (x, y) points whose x is at or past `percent`, nine
    // when none is. Found without a branch per point: which one it is changes with the time,
    // so a scan's exit would be mispredicted about once per lookup.
    static SPINE_HOT_INLINE size_t firstPointAtOrPast(const float* points, float percent) {
#if defined(__SSE2__)
        return firstPointReaching<false>(points, percent);
#else
        return firstPointAtOrPastScalar(points, percent);
#endif
    }
    // firstPointAtOrPast for a percent in double, each point compared as it is kept. A float
    // is at or past the double exactly when it is at or past the double rounded to a float,
    // where that rounding went up (or was exact), and past it where it went down: no float
    // lies between the two.
    static SPINE_HOT_INLINE size_t firstPointAtOrPast(const float* points, double percent) {
#if defined(__SSE2__)
        float rounded = (float)percent;
        if ((double)rounded >= percent || percent != percent) return firstPointReaching<false>(points, rounded);
        return firstPointReaching<true>(points, rounded);
#else
        return firstPointAtOrPastScalar(points, percent);
#endif
    }
#if defined(__SSE2__)
    // The first point whose x is at or past `percent` (past it where Past says), nine when none.
    template <bool Past>
    static SPINE_HOT_INLINE size_t firstPointReaching(const float* points, float percent) {
        __m128 p = _mm_set1_ps(percent);
        __m128 x0 = _mm_shuffle_ps(_mm_loadu_ps(points), _mm_loadu_ps(points + 4), _MM_SHUFFLE(2, 0, 2, 0));
        __m128 x4 = _mm_shuffle_ps(_mm_loadu_ps(points + 8), _mm_loadu_ps(points + 12), _MM_SHUFFLE(2, 0, 2, 0));
        __m128 r0 = Past ? _mm_cmpgt_ps(x0, p) : _mm_cmpge_ps(x0, p), r4 = Past ? _mm_cmpgt_ps(x4, p) : _mm_cmpge_ps(x4, p);
        bool last = Past ? points[16] > percent : points[16] >= percent;
        unsigned reached = (unsigned)_mm_movemask_ps(r0) | (unsigned)_mm_movemask_ps(r4) << 4 | (unsigned)last << 8;
        return __builtin_ctz(reached | 1u << 9);
    }
#endif
    template <typename T>
    static size_t firstPointAtOrPastScalar(const float* points, T percent) {
        size_t k = 0;
        while (k < 9 && !(points[2 * k] >= percent)) ++k;
        return k;
    }

    // The count of curves that are not linear, kept by the setters; unknown once the curves
    // were handed out to write.
    static const size_t UnknownCurves = ~(size_t)0;
    void setCurveType(size_t index, float type);
    // Position keys take the linear kind while every curve is known to be linear.
    void noteCurved();

    Vector<float> _curves;
    size_t _curved = 0;
    // The time values were kept for: a time in double where the values depend on it.
    double _keyedTime = NAN;
    float _keyed[2] = {0, 0};
    double _keyedExactTime = NAN;
    double _keyedExact[2] = {0, 0};
};

}  // namespace spine
