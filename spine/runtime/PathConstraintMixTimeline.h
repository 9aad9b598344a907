#pragma once

#include "spine/runtime/CurveTimeline.h"

namespace spine {

// Keys of a path constraint's mixes: (time, rotate, translate).
class PathConstraintMixTimeline : public CurveTimeline {
public:
    enum { ENTRIES = 3, ROTATE = 1, TRANSLATE = 2 };

    explicit PathConstraintMixTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;

    void setFrame(int frameIndex, float time, float rotateMix, float translateMix);
    int getPathConstraintIndex() const { return _pathConstraintIndex; }
    void setPathConstraintIndex(int value) { _pathConstraintIndex = value; }
    Vector<float>& getFrames() { return _frames; }

private:
    int _pathConstraintIndex;
    Vector<float> _frames;
};

}  // namespace spine
