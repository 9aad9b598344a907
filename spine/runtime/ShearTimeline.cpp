#include "spine/runtime/ShearTimeline.h"

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

ShearTimeline::ShearTimeline(int frameCount) : TranslateTimeline(frameCount, Direct_None) {}

int ShearTimeline::getPropertyId() { return ((int)TimelineType_Shear << 24) + _boneIndex; }

void ShearTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha, MixBlend blend,
                          MixDirection) {
    Bone* bone = targetBone(skeleton);
    if (!bone) return;
    const BoneData& data = bone->getData();
    float x = bone->getShearX(), y = bone->getShearY();
    if (!offsetsAt(time, time, alpha, blend, data.getShearX(), data.getShearY(), x, y)) return;
    bone->setShearX(x);
    bone->setShearY(y);
}

}  // namespace spine
