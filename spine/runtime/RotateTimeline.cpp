#include "spine/runtime/RotateTimeline.h"

#include "spine/runtime/Animation.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

RotateTimeline::RotateTimeline(int frameCount) : CurveTimeline(frameCount, StateRule_Rotate, Direct_Rotate), _boneIndex(0) {
    _frames.setSize((size_t)frameCount * ENTRIES, 0);
}

int RotateTimeline::getPropertyId() { return ((int)TimelineType_Rotate << 24) + _boneIndex; }

void RotateTimeline::setFrame(int frameIndex, float time, float degrees) {
    size_t i = (size_t)frameIndex * ENTRIES;
    if (frameIndex < 0 || i + ENTRIES > _frames.size()) return;
    forgetKeyed();
    _frames[i] = time;
    _frames[i + ROTATION] = degrees;
}

void RotateTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha, MixBlend blend,
                           MixDirection) {
    pose(skeleton, time, alpha, blend);
}

void RotateTimeline::applyExact(Skeleton& skeleton, float, float, double exactTime, Vector<Event*>*, float alpha,
                                MixBlend blend, MixDirection) {
    pose(skeleton, exactTime, alpha, blend);
}

}  // namespace spine
