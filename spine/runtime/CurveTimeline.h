#pragma once

#include "spine/runtime/HotInline.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/Timeline.h"

namespace spine {

// A timeline whose values between keys follow a curve per key: linear, stepped, or a
// Bézier sampled into BEZIER_SIZE floats (its type, then nine x, y points).
class CurveTimeline : public Timeline {
public:
    enum { LINEAR = 0, STEPPED = 1, BEZIER = 2, BEZIER_SIZE = 10 * 2 - 1 };

    explicit CurveTimeline(int frameCount, StateRule rule = StateRule_Apply);
    ~CurveTimeline() override;

    size_t getFrameCount() const { return _curves.size() / BEZIER_SIZE + 1; }
    void setLinear(size_t frameIndex);
    void setStepped(size_t frameIndex);
    void setCurve(size_t frameIndex, float cx1, float cy1, float cx2, float cy2);
    // Inline: every keyed timeline asks once per frame, and most keys are linear.
    SPINE_HOT_INLINE float getCurvePercent(size_t frameIndex, float percent) {
        percent = MathUtil::clamp(percent, 0.0f, 1.0f);
        size_t i = frameIndex * BEZIER_SIZE;
        if (i + BEZIER_SIZE > _curves.size()) return percent;
        float type = _curves[i];
        if (type == LINEAR) return percent;
        if (type == STEPPED) return 0;
        return bezierPercent(i + 1, percent);
    }
    float getCurveType(size_t frameIndex);
    Vector<float>& getCurves() { return _curves; }

protected:
    // The `entries - 1` values of keys laid out as (time, values...) at `time`, which is at
    // or after the first key: the last key's values past it, else the surrounding keys'
    // values interpolated along the earlier key's curve. Returns the offset of the earlier
    // key, whose stepped values (flags, directions) hold until the next key.
    size_t keyedValues(Vector<float>& frames, int entries, float time, float* out);

private:
    // The sampled curve whose points start at `i`, at `percent` of the way along x.
    SPINE_HOT_INLINE float bezierPercent(size_t i, float percent) const {
        const float* curves = _curves.buffer();
        float x = 0;
        for (size_t start = i, n = i + BEZIER_SIZE - 1; i < n; i += 2) {
            x = curves[i];
            if (x >= percent) {
                if (i == start) return x != 0 ? curves[i + 1] * percent / x : 0;
                float prevX = curves[i - 2], prevY = curves[i - 1];
                return prevY + (curves[i + 1] - prevY) * (percent - prevX) / (x - prevX);
            }
        }
        float y = curves[i - 1];
        return x < 1 ? y + (1 - y) * (percent - x) / (1 - x) : y;
    }

    Vector<float> _curves;
};

}  // namespace spine
