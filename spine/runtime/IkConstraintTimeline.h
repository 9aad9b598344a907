/*
 * Binds keys to an IK constraint by its index in the skeleton, so the timeline holds no pointer to
 * a particular skeleton. The plain and exact apply methods differ only in the precision of the
 * time they pass to applyAt.
 */
#pragma once

#include "spine/runtime/CurveTimeline.h"

namespace spine {

// Keys of an IK constraint: (time, mix, softness, bend direction, compress, stretch); the
// last three hold until the next key.
class IkConstraintTimeline : public CurveTimeline {
public:
    // Offsets within a key, whose time is at 0. The softness of key 2 is at 2 * 6 + 2 = 14.
    enum { ENTRIES = 6, MIX = 1, SOFTNESS = 2, BEND_DIRECTION = 3, COMPRESS = 4, STRETCH = 5 };

    explicit IkConstraintTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    void applyExact(Skeleton& skeleton, float lastTime, float time, double exactTime, Vector<Event*>* events,
                    float alpha, MixBlend blend, MixDirection direction) override;
    int getPropertyId() override;

    void setFrame(int frameIndex, float time, float mix, float softness, int bendDirection, bool compress,
                  bool stretch);
    int getIkConstraintIndex() const { return _ikConstraintIndex; }
    void setIkConstraintIndex(int value) { _ikConstraintIndex = value; }
    Vector<float>& getFrames() { return _frames; }

private:
    void applyAt(Skeleton& skeleton, double time, float alpha, MixBlend blend, MixDirection direction);

    // An index outside the skeleton's list makes applyAt return without effect.
    int _ikConstraintIndex;
    Vector<float> _frames;
};

}  // namespace spine
