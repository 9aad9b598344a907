#pragma once

#include "spine/runtime/CurveTimeline.h"

namespace spine {

class Bone;
class BoneData;

// Keys of a bone's position: (time, x, y). Scale and shear keys share the layout.
class TranslateTimeline : public CurveTimeline {
public:
    enum { ENTRIES = 3, PREV_TIME = -3, PREV_X = -2, PREV_Y = -1, X = 1, Y = 2 };

    explicit TranslateTimeline(int frameCount);
    ~TranslateTimeline() override;

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;

    void setFrame(int frameIndex, float time, float x, float y);
    int getBoneIndex() const { return _boneIndex; }
    void setBoneIndex(int value) { _boneIndex = value; }
    Vector<float>& getFrames() { return _frames; }

protected:
    // The active bone this timeline keys, or null when it is missing or inactive.
    Bone* targetBone(Skeleton& skeleton);
    // The keyed pair at `time`, which is at or after the first key.
    void valuesAt(float time, float& x, float& y);

    // A pair of bone properties keyed as offsets from their set-up values (position, shear):
    // `x` and `y` come in as the bone's current values and leave as the values to set; false
    // when the pair is to stay as it is.
    bool offsetsAt(float time, float alpha, MixBlend blend, float setupX, float setupY, float& x, float& y);

    int _boneIndex;
    Vector<float> _frames;
};

}  // namespace spine
