/*
 * Animates an IK constraint's mix, softness, bend direction and flags from keys in one flat float
 * array. Both apply methods pass their time on to applyAt, which finds the current key, blends the
 * two continuous values by alpha and switches the other three without blending.
 */
#include "spine/runtime/IkConstraintTimeline.h"

#include "spine/runtime/IkConstraint.h"
#include "spine/runtime/IkConstraintData.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

IkConstraintTimeline::IkConstraintTimeline(int frameCount) : CurveTimeline(frameCount), _ikConstraintIndex(0) {
    _frames.setSize((size_t)frameCount * ENTRIES, 0);
}

// The type sits above bit 24 and the index is added below it, so timelines for different
// constraints get different ids.
int IkConstraintTimeline::getPropertyId() { return ((int)TimelineType_IkConstraint << 24) + _ikConstraintIndex; }

void IkConstraintTimeline::setFrame(int frameIndex, float time, float mix, float softness, int bendDirection,
                                    bool compress, bool stretch) {
    size_t i = (size_t)frameIndex * ENTRIES;
    // An index outside the keys made at construction is ignored.
    if (frameIndex < 0 || i + ENTRIES > _frames.size()) return;
    _frames[i] = time;
    _frames[i + MIX] = mix;
    _frames[i + SOFTNESS] = softness;
    // Kept as a float to share the array with the other values; applyAt casts it back to int.
    _frames[i + BEND_DIRECTION] = (float)bendDirection;
    _frames[i + COMPRESS] = compress ? 1.0f : 0.0f;
    _frames[i + STRETCH] = stretch ? 1.0f : 0.0f;
}

void IkConstraintTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha, MixBlend blend,
                                 MixDirection direction) {
    applyAt(skeleton, time, alpha, blend, direction);
}

void IkConstraintTimeline::applyExact(Skeleton& skeleton, float, float, double exactTime, Vector<Event*>*, float alpha,
                                      MixBlend blend, MixDirection direction) {
    applyAt(skeleton, exactTime, alpha, blend, direction);
}

// The mix and softness are interpolated and mixed in double and rounded once into the
// constraint: a mix keyed away from 0 is then not 0 a hair past its key, as it is at the
// float time, where the constraint stops solving.
void IkConstraintTimeline::applyAt(Skeleton& skeleton, double time, float alpha, MixBlend blend, MixDirection direction) {
    Vector<IkConstraint*>& constraints = skeleton.getIkConstraints();
    if (_ikConstraintIndex < 0 || (size_t)_ikConstraintIndex >= constraints.size() || _frames.size() == 0) return;
    IkConstraint& constraint = *constraints[_ikConstraintIndex];
    // An inactive constraint keeps its values untouched.
    if (!constraint.isActive()) return;
    IkConstraintData& data = constraint.getData();
    // Before the first key, setup blending restores the data's values at once, while first
    // blending moves mix and softness towards them by alpha. Other blends change nothing.
    if (time < _frames[0]) {
        if (blend == MixBlend_Setup || blend == MixBlend_First) {
            bool setup = blend == MixBlend_Setup;
            constraint.setMix(setup ? data.getMix() : constraint.getMix() + (data.getMix() - constraint.getMix()) * alpha);
            constraint.setSoftness(setup ? data.getSoftness()
                                         : constraint.getSoftness() + (data.getSoftness() - constraint.getSoftness()) * alpha);
            constraint.setBendDirection(data.getBendDirection());
            constraint.setCompress(data.getCompress());
            constraint.setStretch(data.getStretch());
        }
        return;
    }
    double v[5];
    // v receives the key's values without its time, so v[0] is the mix and v[1] the softness. The
    // result is the offset in _frames where the key starts.
    size_t key = keyedValuesExact(_frames, ENTRIES, time, v);
    bool keyedFlags;
    if (blend == MixBlend_Setup) {
        const double mix = data.getMix(), softness = data.getSoftness();
        // Blends from the setup value: a setup mix of 1 and a keyed mix of 0.5 give 0.75 at an
        // alpha of 0.5.
        constraint.setMix((float)(mix + (v[0] - mix) * alpha));
        constraint.setSoftness((float)(softness + (v[1] - softness) * alpha));
        // The flags cannot be blended, so when mixing out they go back to setup instead of taking
        // the key.
        keyedFlags = direction != MixDirection_Out;
        if (!keyedFlags) {
            constraint.setBendDirection(data.getBendDirection());
            constraint.setCompress(data.getCompress());
            constraint.setStretch(data.getStretch());
        }
    } else {
        // Here the base is the constraint's current value, so what earlier timelines wrote carries
        // through.
        const double mix = constraint.getMix(), softness = constraint.getSoftness();
        constraint.setMix((float)(mix + (v[0] - mix) * alpha));
        constraint.setSoftness((float)(softness + (v[1] - softness) * alpha));
        // When not mixing in, the bend direction and flags stay as they are.
        keyedFlags = direction == MixDirection_In;
    }
    if (keyedFlags) {
        constraint.setBendDirection((int)_frames[key + BEND_DIRECTION]);
        constraint.setCompress(_frames[key + COMPRESS] != 0);
        constraint.setStretch(_frames[key + STRETCH] != 0);
    }
}

}  // namespace spine
