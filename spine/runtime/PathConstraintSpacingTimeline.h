#pragma once

#include "spine/runtime/PathConstraintPositionTimeline.h"

namespace spine {

// Keys of a path constraint's spacing: (time, spacing).
class PathConstraintSpacingTimeline : public PathConstraintPositionTimeline {
public:
    explicit PathConstraintSpacingTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;
};

}  // namespace spine
