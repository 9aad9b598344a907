/*
 * Animates the four mixes of one transform constraint. Keys lie flat in _frames, five floats each,
 * and setFrame fills them. On apply the constraint is found by index in the skeleton, the keyed
 * mixes at the given time are worked out, and they are blended into the constraint from its set-up
 * or current values.
 */
#include "spine/runtime/TransformConstraintTimeline.h"

#include "spine/runtime/Skeleton.h"
#include "spine/runtime/TimelineType.h"
#include "spine/runtime/TransformConstraint.h"
#include "spine/runtime/TransformConstraintData.h"

namespace spine {

TransformConstraintTimeline::TransformConstraintTimeline(int frameCount)
    : CurveTimeline(frameCount), _transformConstraintIndex(0) {
    _frames.setSize((size_t)frameCount * ENTRIES, 0);
}

int TransformConstraintTimeline::getPropertyId() {
    // The type sits above bit 24 and the constraint index below it, so timelines for different
    // constraints get different ids.
    return ((int)TimelineType_TransformConstraint << 24) + _transformConstraintIndex;
}

void TransformConstraintTimeline::setFrame(size_t frameIndex, float time, float rotateMix, float translateMix,
                                           float scaleMix, float shearMix) {
    size_t i = frameIndex * ENTRIES;
    // The whole key must fit: with two keys _frames holds 10 floats, so index 1 writes 5 to 9 and
    // index 2 is ignored.
    if (i + ENTRIES > _frames.size()) return;
    _frames[i] = time;
    _frames[i + ROTATE] = rotateMix;
    _frames[i + TRANSLATE] = translateMix;
    _frames[i + SCALE] = scaleMix;
    _frames[i + SHEAR] = shearMix;
}

void TransformConstraintTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha,
                                        MixBlend blend, MixDirection) {
    Vector<TransformConstraint*>& constraints = skeleton.getTransformConstraints();
    if (_transformConstraintIndex < 0 || (size_t)_transformConstraintIndex >= constraints.size() || _frames.size() == 0)
        return;
    TransformConstraint& c = *constraints[_transformConstraintIndex];
    if (!c.isActive()) return;
    TransformConstraintData& data = c.getData();
    // Before the first key there is nothing to interpolate. Setup restores the data's mixes
    // outright, without alpha; First eases towards them by alpha; other blends leave the
    // constraint as it is.
    if (time < _frames[0]) {
        if (blend == MixBlend_Setup) {
            c.setRotateMix(data.getRotateMix());
            c.setTranslateMix(data.getTranslateMix());
            c.setScaleMix(data.getScaleMix());
            c.setShearMix(data.getShearMix());
        } else if (blend == MixBlend_First) {
            c.setRotateMix(c.getRotateMix() + (data.getRotateMix() - c.getRotateMix()) * alpha);
            c.setTranslateMix(c.getTranslateMix() + (data.getTranslateMix() - c.getTranslateMix()) * alpha);
            c.setScaleMix(c.getScaleMix() + (data.getScaleMix() - c.getScaleMix()) * alpha);
            c.setShearMix(c.getShearMix() + (data.getShearMix() - c.getShearMix()) * alpha);
        }
        return;
    }
    float v[4];
    keyedValues(_frames, ENTRIES, time, v);
    if (blend == MixBlend_Setup) {
        // Starts from the set-up mix, so repeated applies don't accumulate: set-up 0.5, keyed 1
        // and alpha 0.5 give 0.75 each time.
        c.setRotateMix(data.getRotateMix() + (v[0] - data.getRotateMix()) * alpha);
        c.setTranslateMix(data.getTranslateMix() + (v[1] - data.getTranslateMix()) * alpha);
        c.setScaleMix(data.getScaleMix() + (v[2] - data.getScaleMix()) * alpha);
        c.setShearMix(data.getShearMix() + (v[3] - data.getShearMix()) * alpha);
    } else {
        // Starts from the current mix, so earlier timelines still count: current 0.2, keyed 1 and
        // alpha 0.5 give 0.6. Add also lands here, which makes the keyed mix a goal and not an
        // amount to add.
        c.setRotateMix(c.getRotateMix() + (v[0] - c.getRotateMix()) * alpha);
        c.setTranslateMix(c.getTranslateMix() + (v[1] - c.getTranslateMix()) * alpha);
        c.setScaleMix(c.getScaleMix() + (v[2] - c.getScaleMix()) * alpha);
        c.setShearMix(c.getShearMix() + (v[3] - c.getShearMix()) * alpha);
    }
}

}  // namespace spine
