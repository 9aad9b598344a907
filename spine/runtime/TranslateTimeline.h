#pragma once

#include "spine/runtime/Animation.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/CurveTimeline.h"
#include "spine/runtime/Skeleton.h"

namespace spine {

// Keys of a bone's position: (time, x, y). Scale and shear keys share the layout.
class TranslateTimeline : public CurveTimeline {
public:
    enum { ENTRIES = 3, PREV_TIME = -3, PREV_X = -2, PREV_Y = -1, X = 1, Y = 2 };

    explicit TranslateTimeline(int frameCount);
    ~TranslateTimeline() override;

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;
    // The body of apply, inline for the animation state's loop over a track's timelines.
    SPINE_HOT_INLINE void pose(Skeleton& skeleton, float time, float alpha, MixBlend blend) {
        pose(skeleton.getBoneRun(), time, time, alpha, blend);
    }
    // pose at the animation time in double too (`time` is the float below it).
    SPINE_HOT_INLINE void pose(Skeleton& skeleton, float time, double exactTime, float alpha, MixBlend blend) {
        pose(skeleton.getBoneRun(), time, exactTime, alpha, blend);
    }
    // pose with the skeleton's bones read once by a caller that poses many timelines; Linear
    // when the timeline's kind says every curve is linear.
    template <bool Linear = false>
    SPINE_HOT_INLINE void pose(const BoneRun& bones, float time, double exactTime, float alpha, MixBlend blend) {
        // A negative index converts to a size past any skeleton's bones; offsetsAt tells a
        // timeline without keys.
        if ((size_t)_boneIndex >= bones.size()) return;
        Bone* bone = &bones[_boneIndex];
        if (!bone->isActive()) return;
        const BoneData& data = bone->getData();
        float x = bone->getX(), y = bone->getY();
        if (!offsetsAt<Linear>(time, exactTime, alpha, blend, data.getX(), data.getY(), x, y)) return;
        bone->setX(x);
        bone->setY(y);
    }

    void setFrame(int frameIndex, float time, float x, float y);
    int getBoneIndex() const { return _boneIndex; }
    void setBoneIndex(int value) { _boneIndex = value; }
    // Whoever takes the keys to write may change them: the values kept are dropped.
    Vector<float>& getFrames() {
        forgetKeyed();
        return _frames;
    }
    // The keys to read, which keeps the values kept.
    const Vector<float>& frames() const { return _frames; }

protected:
    // At or past the last key every time gives the last key's pair: then true, the pair given.
    SPINE_HOT_INLINE bool lastKeyAt(float time, float& outX, float& outY) const {
        size_t size = _frames.size();
        const float* last = _frames.buffer() + size - ENTRIES;
        if (!(time >= last[0])) return false;
        outX = last[X];
        outY = last[Y];
        return true;
    }
    // For the classes that share the layout, which the animation state applies through apply.
    TranslateTimeline(int frameCount, DirectKind direct, StateRule rule = StateRule_Apply);

    // The helpers below run for every bone keyed by position, scale or shear in every frame,
    // so they are inline and work on locals the bone's fields cannot alias.

    // The active bone this timeline keys, or null when it is missing or inactive.
    Bone* targetBone(Skeleton& skeleton) {
        const BoneRun bones = skeleton.getBoneRun();
        // A negative index converts to a size past any skeleton's bones.
        if ((size_t)_boneIndex >= bones.size() || _frames.size() == 0) return nullptr;
        Bone* bone = &bones[_boneIndex];
        return bone->isActive() ? bone : nullptr;
    }

    // The keyed pair at `time`, which is at or after the first key; the values between keys
    // are kept for the next ask. Along a curve the fraction of the way between the keys is
    // taken at the time in double, `exactTime`: two keys close together with a curve steep
    // at one end move the value so fast there that the float below the time, up to a ten
    // millionth of a second early, puts it visibly behind. Linear keys move too slowly for
    // that, so they keep the float's cheaper step.
    template <bool Linear = false>
    SPINE_HOT_INLINE void computeValuesAt(float time, double exactTime, float& outX, float& outY) {
        if (lastKeyAt(time, outX, outY)) return;
        const float* frames = _frames.buffer();
        size_t size = _frames.size();
        size_t key = keyAfter(frames, size, ENTRIES, time);
        // The key after `time`, its neighbours at constant offsets: one register for both keys.
        const float* next = frames + key * ENTRIES;
        float frameTime = next[0];
        float fraction = Linear ? 1 - (time - frameTime) / (next[PREV_TIME] - frameTime)
                                : (float)(1 - (exactTime - frameTime) / ((double)next[PREV_TIME] - frameTime));
        float percent = curvePercentBetweenKeys<Linear>(key, fraction);
#if defined(__SSE2__)
        // Both values at once, with the same difference, product and sum per value, kept
        // straight from the register.
        __m128 from = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(next + PREV_X));
        __m128 to = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(next + X));
        __m128 value = _mm_add_ps(from, _mm_mul_ps(_mm_sub_ps(to, from), _mm_set1_ps(percent)));
        keepKeyedPair(exactTime, value);
        outX = _mm_cvtss_f32(value);
        outY = _mm_cvtss_f32(_mm_shuffle_ps(value, value, _MM_SHUFFLE(1, 1, 1, 1)));
#else
        float keyed[2];
        float x = next[PREV_X], y = next[PREV_Y];
        keyed[0] = x + (next[X] - x) * percent;
        keyed[1] = y + (next[Y] - y) * percent;
        keepKeyed(exactTime, keyed, 2);
        outX = keyed[0];
        outY = keyed[1];
#endif
    }

    // A pair of bone properties keyed as offsets from their set-up values (position, shear):
    // `x` and `y` come in as the bone's current values and leave as the values to set; false
    // when the pair is to stay as it is.
    template <bool Linear = false>
    SPINE_HOT_INLINE bool offsetsAt(float time, double exactTime, float alpha, MixBlend blend, float setupX, float setupY,
                                    float& x, float& y) {
        const float currentX = x, currentY = y;
        // Values are kept only for times between the first and the last key, so a time
        // recalled needs neither end's test, nor the test for keys at all.
        float keyed[2];
        if (!recallKeyed(exactTime, keyed, 2)) {
            if (_frames.size() == 0) return false;
            if (time < _frames[0]) {
                if (blend == MixBlend_Setup) {
                    x = setupX;
                    y = setupY;
                    return true;
                }
                if (blend == MixBlend_First) {
                    x = currentX + (setupX - currentX) * alpha;
                    y = currentY + (setupY - currentY) * alpha;
                    return true;
                }
                return false;
            }
            computeValuesAt<Linear>(time, exactTime, keyed[0], keyed[1]);
        }
        const float keyedX = keyed[0], keyedY = keyed[1];
        switch (blend) {
            case MixBlend_Setup:
                x = setupX + keyedX * alpha;
                y = setupY + keyedY * alpha;
                break;
            case MixBlend_Add:
                x = currentX + keyedX * alpha;
                y = currentY + keyedY * alpha;
                break;
            default:
                x = currentX + (setupX + keyedX - currentX) * alpha;
                y = currentY + (setupY + keyedY - currentY) * alpha;
                break;
        }
        return true;
    }

    int _boneIndex;
    Vector<float> _frames;
};

}  // namespace spine
