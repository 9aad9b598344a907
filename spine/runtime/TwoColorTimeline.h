#pragma once

#include "spine/runtime/CurveTimeline.h"

namespace spine {

// Keys of a slot's light and dark colours: (time, r, g, b, a, r2, g2, b2).
class TwoColorTimeline : public CurveTimeline {
public:
    enum { ENTRIES = 8, R = 1, G = 2, B = 3, A = 4, R2 = 5, G2 = 6, B2 = 7 };

    explicit TwoColorTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;

    void setFrame(int frameIndex, float time, float r, float g, float b, float a, float r2, float g2, float b2);
    int getSlotIndex() const { return _slotIndex; }
    void setSlotIndex(int value) { _slotIndex = value; }
    Vector<float>& getFrames() { return _frames; }

private:
    int _slotIndex;
    Vector<float> _frames;
};

}  // namespace spine
