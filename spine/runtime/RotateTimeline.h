#pragma once

#include "spine/runtime/CurveTimeline.h"

namespace spine {

// Keys of a bone's rotation in degrees: (time, angle).
class RotateTimeline : public CurveTimeline {
public:
    enum { ENTRIES = 2, PREV_TIME = -2, PREV_ROTATION = -1, ROTATION = 1 };

    explicit RotateTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;

    void setFrame(int frameIndex, float time, float degrees);
    int getBoneIndex() const { return _boneIndex; }
    void setBoneIndex(int value) { _boneIndex = value; }
    Vector<float>& getFrames() { return _frames; }

private:
    int _boneIndex;
    Vector<float> _frames;
};

}  // namespace spine
