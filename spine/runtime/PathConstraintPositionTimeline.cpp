#include "spine/runtime/PathConstraintPositionTimeline.h"

#include "spine/runtime/PathConstraint.h"
#include "spine/runtime/PathConstraintData.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

PathConstraintPositionTimeline::PathConstraintPositionTimeline(int frameCount)
    : CurveTimeline(frameCount), _pathConstraintIndex(0) {
    _frames.setSize((size_t)frameCount * ENTRIES, 0);
}

PathConstraintPositionTimeline::~PathConstraintPositionTimeline() = default;

int PathConstraintPositionTimeline::getPropertyId() {
    return ((int)TimelineType_PathConstraintPosition << 24) + _pathConstraintIndex;
}

void PathConstraintPositionTimeline::setFrame(int frameIndex, float time, float value) {
    size_t i = (size_t)frameIndex * ENTRIES;
    if (frameIndex < 0 || i + ENTRIES > _frames.size()) return;
    _frames[i] = time;
    _frames[i + VALUE] = value;
}

PathConstraint* PathConstraintPositionTimeline::targetConstraint(Skeleton& skeleton) {
    Vector<PathConstraint*>& constraints = skeleton.getPathConstraints();
    if (_pathConstraintIndex < 0 || (size_t)_pathConstraintIndex >= constraints.size() || _frames.size() == 0)
        return nullptr;
    PathConstraint* constraint = constraints[_pathConstraintIndex];
    return constraint->isActive() ? constraint : nullptr;
}

void PathConstraintPositionTimeline::applyValue(float time, float alpha, MixBlend blend, float setup, float& current) {
    if (time < _frames[0]) {
        if (blend == MixBlend_Setup) {
            current = setup;
        } else if (blend == MixBlend_First) {
            current += (setup - current) * alpha;
        }
        return;
    }
    float value;
    keyedValues(_frames, ENTRIES, time, &value);
    if (blend == MixBlend_Setup) {
        current = setup + (value - setup) * alpha;
    } else {
        current += (value - current) * alpha;
    }
}

void PathConstraintPositionTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha,
                                           MixBlend blend, MixDirection) {
    PathConstraint* constraint = targetConstraint(skeleton);
    if (!constraint) return;
    float position = constraint->getPosition();
    applyValue(time, alpha, blend, constraint->getData().getPosition(), position);
    constraint->setPosition(position);
}

}  // namespace spine
