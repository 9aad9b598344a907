/*
 * Declares a curve timeline that changes the colour of one slot, chosen by index, from keys in a
 * flat float array.
 */
#pragma once

#include "spine/runtime/CurveTimeline.h"

namespace spine {

// Keys of a slot's colour: (time, r, g, b, a).
class ColorTimeline : public CurveTimeline {
public:
    // ENTRIES is a key's stride, the rest are offsets from its time: green of key 2 is at 2 * 5 +
    // 2 = 12.
    enum { ENTRIES = 5, R = 1, G = 2, B = 3, A = 4 };

    explicit ColorTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;

    void setFrame(int frameIndex, float time, float r, float g, float b, float a);
    int getSlotIndex() const { return _slotIndex; }
    void setSlotIndex(int value) { _slotIndex = value; }
    Vector<float>& getFrames() { return _frames; }

private:
    int _slotIndex;
    Vector<float> _frames;
};

}  // namespace spine
