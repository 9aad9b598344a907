#pragma once

#include "spine/runtime/TranslateTimeline.h"

namespace spine {

// Keys of a bone's shear in degrees: (time, x, y).
class ShearTimeline : public TranslateTimeline {
public:
    explicit ShearTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;
};

}  // namespace spine
