#include "spine/runtime/PathConstraintMixTimeline.h"

#include "spine/runtime/PathConstraint.h"
#include "spine/runtime/PathConstraintData.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

PathConstraintMixTimeline::PathConstraintMixTimeline(int frameCount) : CurveTimeline(frameCount), _pathConstraintIndex(0) {
    _frames.setSize((size_t)frameCount * ENTRIES, 0);
}

int PathConstraintMixTimeline::getPropertyId() {
    return ((int)TimelineType_PathConstraintMix << 24) + _pathConstraintIndex;
}

void PathConstraintMixTimeline::setFrame(int frameIndex, float time, float rotateMix, float translateMix) {
    size_t i = (size_t)frameIndex * ENTRIES;
    if (frameIndex < 0 || i + ENTRIES > _frames.size()) return;
    _frames[i] = time;
    _frames[i + ROTATE] = rotateMix;
    _frames[i + TRANSLATE] = translateMix;
}

void PathConstraintMixTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha,
                                      MixBlend blend, MixDirection) {
    Vector<PathConstraint*>& constraints = skeleton.getPathConstraints();
    if (_pathConstraintIndex < 0 || (size_t)_pathConstraintIndex >= constraints.size() || _frames.size() == 0) return;
    PathConstraint& c = *constraints[_pathConstraintIndex];
    if (!c.isActive()) return;
    PathConstraintData& data = c.getData();
    if (time < _frames[0]) {
        if (blend == MixBlend_Setup) {
            c.setRotateMix(data.getRotateMix());
            c.setTranslateMix(data.getTranslateMix());
        } else if (blend == MixBlend_First) {
            c.setRotateMix(c.getRotateMix() + (data.getRotateMix() - c.getRotateMix()) * alpha);
            c.setTranslateMix(c.getTranslateMix() + (data.getTranslateMix() - c.getTranslateMix()) * alpha);
        }
        return;
    }
    float v[2];
    keyedValues(_frames, ENTRIES, time, v);
    if (blend == MixBlend_Setup) {
        c.setRotateMix(data.getRotateMix() + (v[0] - data.getRotateMix()) * alpha);
        c.setTranslateMix(data.getTranslateMix() + (v[1] - data.getTranslateMix()) * alpha);
    } else {
        c.setRotateMix(c.getRotateMix() + (v[0] - c.getRotateMix()) * alpha);
        c.setTranslateMix(c.getTranslateMix() + (v[1] - c.getTranslateMix()) * alpha);
    }
}

}  // namespace spine
