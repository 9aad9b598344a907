#include "spine/runtime/PathConstraintSpacingTimeline.h"

#include "spine/runtime/PathConstraint.h"
#include "spine/runtime/PathConstraintData.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

PathConstraintSpacingTimeline::PathConstraintSpacingTimeline(int frameCount)
    : PathConstraintPositionTimeline(frameCount) {}

int PathConstraintSpacingTimeline::getPropertyId() {
    return ((int)TimelineType_PathConstraintSpacing << 24) + _pathConstraintIndex;
}

void PathConstraintSpacingTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha,
                                          MixBlend blend, MixDirection) {
    PathConstraint* constraint = targetConstraint(skeleton);
    if (!constraint) return;
    float spacing = constraint->getSpacing();
    applyValue(time, alpha, blend, constraint->getData().getSpacing(), spacing);
    constraint->setSpacing(spacing);
}

}  // namespace spine
