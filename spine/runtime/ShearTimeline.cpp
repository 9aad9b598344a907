#include "spine/runtime/ShearTimeline.h"

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

ShearTimeline::ShearTimeline(int frameCount) : TranslateTimeline(frameCount) {}

int ShearTimeline::getPropertyId() { return ((int)TimelineType_Shear << 24) + _boneIndex; }

void ShearTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha, MixBlend blend,
                          MixDirection) {
    static const OffsetPair shear = {&BoneData::getShearX, &BoneData::getShearY, &Bone::getShearX,
                                     &Bone::getShearY,     &Bone::setShearX,     &Bone::setShearY};
    applyOffsets(skeleton, time, alpha, blend, shear);
}

}  // namespace spine
