/*
 * Declares the timeline that keys a transform constraint's four mixes, with the key layout its
 * setFrame and apply share.
 */
#pragma once

#include "spine/runtime/CurveTimeline.h"

namespace spine {

// Keys of a transform constraint's mixes: (time, rotate, translate, scale, shear).
class TransformConstraintTimeline : public CurveTimeline {
public:
    // Offsets within one key, whose time is at offset 0: key 2 starts at 10, so its shear is at
    // 14.
    enum { ENTRIES = 5, ROTATE = 1, TRANSLATE = 2, SCALE = 3, SHEAR = 4 };

    explicit TransformConstraintTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;

    void setFrame(size_t frameIndex, float time, float rotateMix, float translateMix, float scaleMix, float shearMix);
    int getTransformConstraintIndex() const { return _transformConstraintIndex; }
    // Not checked here; apply does nothing when the index is outside the skeleton's constraints.
    void setTransformConstraintIndex(int value) { _transformConstraintIndex = value; }
    Vector<float>& getFrames() { return _frames; }

private:
    int _transformConstraintIndex;
    Vector<float> _frames;
};

}  // namespace spine
