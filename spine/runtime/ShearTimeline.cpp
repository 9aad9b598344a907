#include "spine/runtime/ShearTimeline.h"

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

ShearTimeline::ShearTimeline(int frameCount) : TranslateTimeline(frameCount) {}

int ShearTimeline::getPropertyId() { return ((int)TimelineType_Shear << 24) + _boneIndex; }

void ShearTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha, MixBlend blend,
                          MixDirection) {
    Bone* bone = targetBone(skeleton);
    if (!bone) return;
    BoneData& data = bone->getData();
    if (time < _frames[0]) {
        if (blend == MixBlend_Setup) {
            bone->setShearX(data.getShearX());
            bone->setShearY(data.getShearY());
        } else if (blend == MixBlend_First) {
            bone->setShearX(bone->getShearX() + (data.getShearX() - bone->getShearX()) * alpha);
            bone->setShearY(bone->getShearY() + (data.getShearY() - bone->getShearY()) * alpha);
        }
        return;
    }
    float x, y;
    valuesAt(time, x, y);
    switch (blend) {
        case MixBlend_Setup:
            bone->setShearX(data.getShearX() + x * alpha);
            bone->setShearY(data.getShearY() + y * alpha);
            break;
        case MixBlend_Add:
            bone->setShearX(bone->getShearX() + x * alpha);
            bone->setShearY(bone->getShearY() + y * alpha);
            break;
        default:
            bone->setShearX(bone->getShearX() + (data.getShearX() + x - bone->getShearX()) * alpha);
            bone->setShearY(bone->getShearY() + (data.getShearY() + y - bone->getShearY()) * alpha);
            break;
    }
}

}  // namespace spine
