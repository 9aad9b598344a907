#include "spine/runtime/ScaleTimeline.h"

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

ScaleTimeline::ScaleTimeline(int frameCount) : TranslateTimeline(frameCount, Direct_None) {}

int ScaleTimeline::getPropertyId() { return ((int)TimelineType_Scale << 24) + _boneIndex; }

// Mixing scales keeps the sign (reflection) of the side being mixed towards, so a flip does
// not pass through zero.
void ScaleTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha, MixBlend blend,
                          MixDirection direction) {
    Bone* bone = targetBone(skeleton);
    if (!bone) return;
    BoneData& data = bone->getData();
    if (time < _frames[0]) {
        if (blend == MixBlend_Setup) {
            bone->setScaleX(data.getScaleX());
            bone->setScaleY(data.getScaleY());
        } else if (blend == MixBlend_First) {
            bone->setScaleX(bone->getScaleX() + (data.getScaleX() - bone->getScaleX()) * alpha);
            bone->setScaleY(bone->getScaleY() + (data.getScaleY() - bone->getScaleY()) * alpha);
        }
        return;
    }
    float x, y;
    valuesAt(time, x, y);
    x *= data.getScaleX();
    y *= data.getScaleY();
    if (alpha == 1) {
        if (blend == MixBlend_Add) {
            bone->setScaleX(bone->getScaleX() + x - data.getScaleX());
            bone->setScaleY(bone->getScaleY() + y - data.getScaleY());
        } else {
            bone->setScaleX(x);
            bone->setScaleY(y);
        }
        return;
    }
    float bx, by;
    if (direction == MixDirection_Out) {
        switch (blend) {
            case MixBlend_Setup:
                bx = data.getScaleX();
                by = data.getScaleY();
                bone->setScaleX(bx + (MathUtil::abs(x) * MathUtil::sign(bx) - bx) * alpha);
                bone->setScaleY(by + (MathUtil::abs(y) * MathUtil::sign(by) - by) * alpha);
                break;
            case MixBlend_Add:
                bx = bone->getScaleX();
                by = bone->getScaleY();
                bone->setScaleX(bx + (MathUtil::abs(x) * MathUtil::sign(bx) - data.getScaleX()) * alpha);
                bone->setScaleY(by + (MathUtil::abs(y) * MathUtil::sign(by) - data.getScaleY()) * alpha);
                break;
            default:
                bx = bone->getScaleX();
                by = bone->getScaleY();
                bone->setScaleX(bx + (MathUtil::abs(x) * MathUtil::sign(bx) - bx) * alpha);
                bone->setScaleY(by + (MathUtil::abs(y) * MathUtil::sign(by) - by) * alpha);
                break;
        }
        return;
    }
    switch (blend) {
        case MixBlend_Setup:
            bx = MathUtil::abs(data.getScaleX()) * MathUtil::sign(x);
            by = MathUtil::abs(data.getScaleY()) * MathUtil::sign(y);
            bone->setScaleX(bx + (x - bx) * alpha);
            bone->setScaleY(by + (y - by) * alpha);
            break;
        case MixBlend_Add:
            bx = MathUtil::sign(x);
            by = MathUtil::sign(y);
            bone->setScaleX(MathUtil::abs(bone->getScaleX()) * bx + (x - MathUtil::abs(data.getScaleX()) * bx) * alpha);
            bone->setScaleY(MathUtil::abs(bone->getScaleY()) * by + (y - MathUtil::abs(data.getScaleY()) * by) * alpha);
            break;
        default:
            bx = MathUtil::abs(bone->getScaleX()) * MathUtil::sign(x);
            by = MathUtil::abs(bone->getScaleY()) * MathUtil::sign(y);
            bone->setScaleX(bx + (x - bx) * alpha);
            bone->setScaleY(by + (y - by) * alpha);
            break;
    }
}

}  // namespace spine
