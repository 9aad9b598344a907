#pragma once

#include "spine/runtime/TranslateTimeline.h"

namespace spine {

// Keys of a bone's scale: (time, x, y), multiplied by the set-up scale.
class ScaleTimeline : public TranslateTimeline {
public:
    explicit ScaleTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    // apply at the animation time in double, the scale interpolated and mixed in double and
    // rounded once when set: a scale keyed across zero passes close to it, where a sum of
    // floats keeps only a few digits of it, and a constraint dividing by it (an IK stretch, a
    // transform constraint's scale) magnifies what it lost.
    void applyAt(Skeleton& skeleton, double time, float alpha, MixBlend blend, MixDirection direction);
    int getPropertyId() override;

private:
    // The keyed pair at `time`, which is at or after the first key.
    void exactValuesAt(double time, double& outX, double& outY);
};

}  // namespace spine
