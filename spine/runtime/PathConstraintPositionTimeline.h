#pragma once

#include "spine/runtime/CurveTimeline.h"

namespace spine {

class PathConstraint;

// Keys of a path constraint's position: (time, position).
class PathConstraintPositionTimeline : public CurveTimeline {
public:
    enum { ENTRIES = 2, VALUE = 1 };

    explicit PathConstraintPositionTimeline(int frameCount);
    ~PathConstraintPositionTimeline() override;

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;

    void setFrame(int frameIndex, float time, float value);
    int getPathConstraintIndex() const { return _pathConstraintIndex; }
    void setPathConstraintIndex(int value) { _pathConstraintIndex = value; }
    Vector<float>& getFrames() { return _frames; }

protected:
    // Mixes the keyed value into `current`, starting from `setup` when blending from the set-up pose.
    void applyValue(float time, float alpha, MixBlend blend, float setup, float& current);
    PathConstraint* targetConstraint(Skeleton& skeleton);

    int _pathConstraintIndex;
    Vector<float> _frames;
};

}  // namespace spine
