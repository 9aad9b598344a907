/*
 * Stores how values move between neighbouring keys and interpolates keyed values along those
 * curves. The setters write one curve per gap and count the curves that are not linear, which
 * decides a translate timeline's direct kind. Both lookups find the surrounding keys, turn the
 * time into a fraction and bend it through the earlier key's curve.
 */
#include "spine/runtime/CurveTimeline.h"

#include "spine/runtime/Animation.h"
#include "spine/runtime/MathUtil.h"

namespace spine {

CurveTimeline::CurveTimeline(int frameCount, StateRule rule, DirectKind direct) : Timeline(rule, direct) {
    // One curve per gap: 3 frames give 2 * 19 = 38 floats. Zero is LINEAR, so curves start out
    // linear.
    size_t count = frameCount > 1 ? (size_t)(frameCount - 1) * BEZIER_SIZE : 0;
    _curves.setSize(count, 0);
    noteCurved();
}

void CurveTimeline::setCurveType(size_t index, float type) {
    // The old type leaves the count before the new one enters, so turning a stepped curve into a
    // Bézier keeps it the same.
    if (_curved != UnknownCurves) {
        if (_curves[index] != LINEAR) --_curved;
        if (type != LINEAR) ++_curved;
    }
    _curves[index] = type;
    noteCurved();
}

void CurveTimeline::noteCurved() {
    DirectKind kind = getDirectKind();
    if (kind == Direct_Translate || kind == Direct_TranslateLinear)
        setDirectKind(_curved == 0 ? Direct_TranslateLinear : Direct_Translate);
}

CurveTimeline::~CurveTimeline() = default;

void CurveTimeline::setLinear(size_t frameIndex) {
    forgetKeyed();
    size_t index = frameIndex * BEZIER_SIZE;
    if (index < _curves.size()) setCurveType(index, LINEAR);
}

void CurveTimeline::setStepped(size_t frameIndex) {
    forgetKeyed();
    size_t index = frameIndex * BEZIER_SIZE;
    if (index < _curves.size()) setCurveType(index, STEPPED);
}

void CurveTimeline::setCurve(size_t frameIndex, double cx1, double cy1, double cx2, double cy2) {
    forgetKeyed();
    size_t index = frameIndex * BEZIER_SIZE;
    if (index + BEZIER_SIZE > _curves.size()) return;
    setCurveType(index++, BEZIER);
    // The cubic from (0, 0) to (1, 1) sampled at t = 0.1 ... 0.9.
    for (int step = 1; step < 10; ++step) {
        double t = step / 10.0, u = 1 - t;
        // At t = 0.5, cx1 = 0.25 and cx2 = 0.75 give 0.09375 + 0.28125 + 0.125 = 0.5.
        double x = 3 * u * u * t * cx1 + 3 * u * t * t * cx2 + t * t * t;
        double y = 3 * u * u * t * cy1 + 3 * u * t * t * cy2 + t * t * t;
        _curves[index++] = (float)x;
        _curves[index++] = (float)y;
    }
}

float CurveTimeline::getCurveType(size_t frameIndex) {
    size_t index = frameIndex * BEZIER_SIZE;
    if (index >= _curves.size()) return LINEAR;
    float type = _curves[index];
    if (type == LINEAR) return LINEAR;
    if (type == STEPPED) return STEPPED;
    return BEZIER;
}

size_t CurveTimeline::keyedValues(Vector<float>& frames, int entries, float time, float* out) {
    size_t size = frames.size();
    // From the last key on its values hold, so the search below has a later key to find. frames
    // must hold at least one key, or the subtraction wraps.
    if (time >= frames[size - entries]) {
        for (int i = 1; i < entries; ++i) out[i - 1] = frames[size - entries + i];
        return size - entries;
    }
    int frame = Animation::binarySearch(frames, time, entries);
    int previous = frame - entries;
    float frameTime = frames[frame];
    // Between keys at 1 and 3, time 1.5 gives the fraction 1 - (1.5 - 3) / (1 - 3) = 0.25.
    float percent = getCurvePercent(frame / entries - 1, 1 - (time - frameTime) / (frames[previous] - frameTime));
    for (int i = 1; i < entries; ++i) {
        float from = frames[previous + i];
        out[i - 1] = from + (frames[frame + i] - from) * percent;
    }
    return previous;
}

size_t CurveTimeline::keyedValuesExact(Vector<float>& frames, int entries, double time, double* out) {
    const size_t size = frames.size(), step = (size_t)entries;
    if (time >= frames[size - step]) {
        for (size_t i = 1; i < step; ++i) out[i - 1] = frames[size - step + i];
        return size - step;
    }
    // Against keys that are floats the time in double and the float below it order alike.
    const size_t key = keyAfter(frames.buffer(), size, step, MathUtil::floatBelow(time));
    // key counts whole keys and is at least 1, so prior never points before the array.
    const float* next = frames.buffer() + key * step;
    const float* prior = next - step;
    const double percent = curvePercentExact(key, 1 - (time - next[0]) / ((double)prior[0] - next[0]));
    for (size_t i = 1; i < step; ++i) out[i - 1] = prior[i] + ((double)next[i] - prior[i]) * percent;
    return key * step - step;
}

}  // namespace spine
