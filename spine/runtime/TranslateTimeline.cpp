#include "spine/runtime/TranslateTimeline.h"

#include "spine/runtime/Animation.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

TranslateTimeline::TranslateTimeline(int frameCount) : CurveTimeline(frameCount), _boneIndex(0) {
    _frames.setSize((size_t)frameCount * ENTRIES, 0);
}

TranslateTimeline::~TranslateTimeline() = default;

int TranslateTimeline::getPropertyId() { return ((int)TimelineType_Translate << 24) + _boneIndex; }

void TranslateTimeline::setFrame(int frameIndex, float time, float x, float y) {
    size_t i = (size_t)frameIndex * ENTRIES;
    if (frameIndex < 0 || i + ENTRIES > _frames.size()) return;
    _frames[i] = time;
    _frames[i + X] = x;
    _frames[i + Y] = y;
}

Bone* TranslateTimeline::targetBone(Skeleton& skeleton) {
    if (_boneIndex < 0 || (size_t)_boneIndex >= skeleton.getBones().size() || _frames.size() == 0) return nullptr;
    Bone* bone = skeleton.getBones()[_boneIndex];
    return bone->isActive() ? bone : nullptr;
}

void TranslateTimeline::valuesAt(float time, float& x, float& y) {
    size_t size = _frames.size();
    if (time >= _frames[size - ENTRIES]) {
        x = _frames[size + PREV_X];
        y = _frames[size + PREV_Y];
        return;
    }
    int frame = Animation::binarySearch(_frames, time, ENTRIES);
    x = _frames[frame + PREV_X];
    y = _frames[frame + PREV_Y];
    float frameTime = _frames[frame];
    float percent = getCurvePercent(frame / ENTRIES - 1, 1 - (time - frameTime) / (_frames[frame + PREV_TIME] - frameTime));
    x += (_frames[frame + X] - x) * percent;
    y += (_frames[frame + Y] - y) * percent;
}

void TranslateTimeline::applyOffsets(Skeleton& skeleton, float time, float alpha, MixBlend blend,
                                     const OffsetPair& pair) {
    Bone* bone = targetBone(skeleton);
    if (!bone) return;
    BoneData& data = bone->getData();
    float setupX = (data.*pair.setupX)(), setupY = (data.*pair.setupY)();
    float currentX = (bone->*pair.getX)(), currentY = (bone->*pair.getY)();
    if (time < _frames[0]) {
        if (blend == MixBlend_Setup) {
            (bone->*pair.setX)(setupX);
            (bone->*pair.setY)(setupY);
        } else if (blend == MixBlend_First) {
            (bone->*pair.setX)(currentX + (setupX - currentX) * alpha);
            (bone->*pair.setY)(currentY + (setupY - currentY) * alpha);
        }
        return;
    }
    float x, y;
    valuesAt(time, x, y);
    switch (blend) {
        case MixBlend_Setup:
            (bone->*pair.setX)(setupX + x * alpha);
            (bone->*pair.setY)(setupY + y * alpha);
            break;
        case MixBlend_Add:
            (bone->*pair.setX)(currentX + x * alpha);
            (bone->*pair.setY)(currentY + y * alpha);
            break;
        default:
            (bone->*pair.setX)(currentX + (setupX + x - currentX) * alpha);
            (bone->*pair.setY)(currentY + (setupY + y - currentY) * alpha);
            break;
    }
}

void TranslateTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha, MixBlend blend,
                              MixDirection) {
    static const OffsetPair position = {&BoneData::getX, &BoneData::getY, &Bone::getX,
                                        &Bone::getY,     &Bone::setX,     &Bone::setY};
    applyOffsets(skeleton, time, alpha, blend, position);
}

}  // namespace spine
