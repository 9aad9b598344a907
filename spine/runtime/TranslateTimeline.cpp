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

bool TranslateTimeline::offsetsAt(float time, float alpha, MixBlend blend, float setupX, float setupY, float& x,
                                  float& y) {
    const float currentX = x, currentY = y;
    if (time < _frames[0]) {
        if (blend == MixBlend_Setup) {
            x = setupX;
            y = setupY;
            return true;
        }
        if (blend == MixBlend_First) {
            x = currentX + (setupX - currentX) * alpha;
            y = currentY + (setupY - currentY) * alpha;
            return true;
        }
        return false;
    }
    float keyedX, keyedY;
    valuesAt(time, keyedX, keyedY);
    switch (blend) {
        case MixBlend_Setup:
            x = setupX + keyedX * alpha;
            y = setupY + keyedY * alpha;
            break;
        case MixBlend_Add:
            x = currentX + keyedX * alpha;
            y = currentY + keyedY * alpha;
            break;
        default:
            x = currentX + (setupX + keyedX - currentX) * alpha;
            y = currentY + (setupY + keyedY - currentY) * alpha;
            break;
    }
    return true;
}

void TranslateTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha, MixBlend blend,
                              MixDirection) {
    Bone* bone = targetBone(skeleton);
    if (!bone) return;
    const BoneData& data = bone->getData();
    float x = bone->getX(), y = bone->getY();
    if (!offsetsAt(time, alpha, blend, data.getX(), data.getY(), x, y)) return;
    bone->setX(x);
    bone->setY(y);
}

}  // namespace spine
