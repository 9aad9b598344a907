#pragma once

#include <cmath>

#include "spine/runtime/Animation.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/CurveTimeline.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/Skeleton.h"

namespace spine {

// Keys of a bone's rotation in degrees: (time, angle).
class RotateTimeline final : public CurveTimeline {
public:
    enum { ENTRIES = 2, PREV_TIME = -2, PREV_ROTATION = -1, ROTATION = 1 };

    explicit RotateTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;
    void applyExact(Skeleton& skeleton, float lastTime, float time, double exactTime, Vector<Event*>* events,
                    float alpha, MixBlend blend, MixDirection direction) override;
    // The body of apply, inline for the animation state's loop over a track's timelines. The
    // angle is read and mixed in double at the animation time in double and kept so on the
    // bone for a track mixed over it (Bone::setRotationExact).
    SPINE_HOT_INLINE void pose(Skeleton& skeleton, double time, float alpha, MixBlend blend) {
        pose(skeleton.getBoneRun(), time, alpha, blend);
    }
    // pose with the skeleton's bones read once by a caller that poses many timelines: the
    // bones' stores would otherwise make the compiler read them again for each.
    SPINE_HOT_INLINE void pose(const BoneRun& bones, double time, float alpha, MixBlend blend);
    // The keyed angle, relative to the set-up rotation, at a time at or after the first key
    // and before the last: the earlier key's angle turned the short way towards the later's
    // along the curve, in double.
    SPINE_HOT_INLINE double keyedAngleBetween(double time);

    void setFrame(int frameIndex, float time, float degrees);
    int getBoneIndex() const { return _boneIndex; }
    void setBoneIndex(int value) { _boneIndex = value; }
    // Whoever takes the keys to write may change them: the values kept are dropped.
    Vector<float>& getFrames() {
        forgetKeyed();
        return _frames;
    }
    // The keys to read, which keeps the values kept.
    const Vector<float>& frames() const { return _frames; }

private:
    // The keyed angle moved by whole turns to lie within half a turn of the bone's angle: the
    // pose a full mix gives. Taken as the angle plus whole turns, not as the bone's angle plus
    // the wrapped difference, so posing the same key again gives the same angle to the bit.
    // The sum crept by a rounding each frame, and a track above keying the same angle at an
    // alpha below one then saw, after a few frames, a difference too large to be the same
    // angle and turned its bone a frame early.
    static SPINE_HOT_INLINE double turnTo(double from, double target) {
        double moved = from + MathUtil::wrapDegreesExact(target - from);
        return target + 360 * MathUtil::roundHalfAway((moved - target) / 360);
    }
    // `angle` (relative to the set-up rotation `setup`) given to the bone at `alpha` by
    // `blend`. The set-up pose and an additive blend take the last key's angle as it is and
    // an angle between keys wrapped (`between`); the others turn the short way to it.
    static SPINE_HOT_INLINE void give(Bone& bone, double setup, double angle, float alpha, MixBlend blend,
                                      bool between) {
        if (blend == MixBlend_Setup) {
            bone.setRotationExact(setup + (between ? MathUtil::wrapDegreesExact(angle) : angle) * alpha);
        } else if (alpha == 1 && blend != MixBlend_Add) {
            bone.setRotationExact(turnTo(bone.getRotation(), angle + setup));
        } else {
            double from = bone.getRotationExact();
            if (blend != MixBlend_Add) angle = MathUtil::wrapDegreesExact(angle + setup - from);
            else if (between) angle = MathUtil::wrapDegreesExact(angle);
            bone.setRotationExact(from + angle * alpha);
        }
    }

    int _boneIndex;
    Vector<float> _frames;
};

double RotateTimeline::keyedAngleBetween(double time) {
    // Kept for the next skeleton of the same data asking for the same time (CurveTimeline).
    double kept[2];
    if (recallKeyedExact(time, kept)) return kept[0];
    const float* frames = _frames.buffer();
    size_t key = keyAfter(frames, _frames.size(), ENTRIES, time);
    // The key after `time`, its neighbours at constant offsets: one register for both keys.
    const float* next = frames + key * ENTRIES;
    double prevRotation = next[PREV_ROTATION], frameTime = next[0];
    double percent = curvePercentExact(key, 1 - (time - frameTime) / (next[PREV_TIME] - frameTime));
    kept[0] = prevRotation + MathUtil::wrapDegreesExact(next[ROTATION] - prevRotation) * percent;
    kept[1] = 0;
    keepKeyedExact(time, kept);
    return kept[0];
}

void RotateTimeline::pose(const BoneRun& bones, double time, float alpha, MixBlend blend) {
    // A negative index converts to a size past any skeleton's bones.
    if ((size_t)_boneIndex >= bones.size()) return;
    Bone& bone = bones[_boneIndex];
    if (!bone.isActive()) return;
    float setup = bone.getData().getRotation();
    size_t size = _frames.size();
    if (size == 0) return;
    const float* frames = _frames.buffer();
    if (time < frames[0]) {
        if (blend == MixBlend_Setup) {
            bone.setRotation(setup);
        } else if (blend == MixBlend_First) {
            double from = bone.getRotationExact();
            bone.setRotationExact(from + MathUtil::wrapDegreesExact(setup - from) * alpha);
        }
        return;
    }
    if (time >= frames[size - ENTRIES])
        give(bone, setup, frames[size + PREV_ROTATION], alpha, blend, false);
    else
        give(bone, setup, keyedAngleBetween(time), alpha, blend, true);
}

}  // namespace spine
