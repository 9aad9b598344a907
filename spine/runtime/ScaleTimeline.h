#pragma once

#include "spine/runtime/TranslateTimeline.h"

namespace spine {

// Keys of a bone's scale: (time, x, y), multiplied by the set-up scale.
class ScaleTimeline : public TranslateTimeline {
public:
    explicit ScaleTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;
};

}  // namespace spine
