#include "spine/runtime/RotateTimeline.h"

#include "spine/runtime/Animation.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

RotateTimeline::RotateTimeline(int frameCount) : CurveTimeline(frameCount, StateRule_Rotate), _boneIndex(0) {
    _frames.setSize((size_t)frameCount * ENTRIES, 0);
}

int RotateTimeline::getPropertyId() { return ((int)TimelineType_Rotate << 24) + _boneIndex; }

void RotateTimeline::setFrame(int frameIndex, float time, float degrees) {
    size_t i = (size_t)frameIndex * ENTRIES;
    if (frameIndex < 0 || i + ENTRIES > _frames.size()) return;
    _frames[i] = time;
    _frames[i + ROTATION] = degrees;
}

void RotateTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha, MixBlend blend,
                           MixDirection) {
    if (_boneIndex < 0 || (size_t)_boneIndex >= skeleton.getBones().size() || _frames.size() == 0) return;
    Bone& bone = *skeleton.getBones()[_boneIndex];
    if (!bone.isActive()) return;
    float setup = bone.getData().getRotation();
    if (time < _frames[0]) {
        if (blend == MixBlend_Setup) {
            bone.setRotation(setup);
        } else if (blend == MixBlend_First) {
            float r = MathUtil::wrapDegrees(setup - bone.getRotation());
            bone.setRotation(bone.getRotation() + r * alpha);
        }
        return;
    }
    size_t size = _frames.size();
    if (time >= _frames[size - ENTRIES]) {
        float r = _frames[size + PREV_ROTATION];
        if (blend == MixBlend_Setup) {
            bone.setRotation(setup + r * alpha);
        } else {
            if (blend != MixBlend_Add) r = MathUtil::wrapDegrees(r + setup - bone.getRotation());
            bone.setRotation(bone.getRotation() + r * alpha);
        }
        return;
    }
    int frame = Animation::binarySearch(_frames, time, ENTRIES);
    float prevRotation = _frames[frame + PREV_ROTATION];
    float frameTime = _frames[frame];
    float percent = getCurvePercent((frame >> 1) - 1, 1 - (time - frameTime) / (_frames[frame + PREV_TIME] - frameTime));
    float r = prevRotation + MathUtil::wrapDegrees(_frames[frame + ROTATION] - prevRotation) * percent;
    if (blend == MixBlend_Setup) {
        bone.setRotation(setup + MathUtil::wrapDegrees(r) * alpha);
    } else {
        if (blend != MixBlend_Add) r += setup - bone.getRotation();
        bone.setRotation(bone.getRotation() + MathUtil::wrapDegrees(r) * alpha);
    }
}

}  // namespace spine
