#include "spine/runtime/ScaleTimeline.h"

#include <cmath>

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

ScaleTimeline::ScaleTimeline(int frameCount) : TranslateTimeline(frameCount, Direct_None, StateRule_Scale) {}

int ScaleTimeline::getPropertyId() { return ((int)TimelineType_Scale << 24) + _boneIndex; }

void ScaleTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha, MixBlend blend,
                          MixDirection direction) {
    applyAt(skeleton, time, alpha, blend, direction);
}

void ScaleTimeline::exactValuesAt(double time, double& outX, double& outY) {
    double keyed[2];
    if (!recallKeyedExact(time, keyed)) {
        keyedValuesExact(_frames, ENTRIES, time, keyed);
        keepKeyedExact(time, keyed);
    }
    outX = keyed[0];
    outY = keyed[1];
}

// Mixing scales keeps the sign (reflection) of the side being mixed towards, so a flip does
// not pass through zero.
void ScaleTimeline::applyAt(Skeleton& skeleton, double time, float alpha, MixBlend blend, MixDirection direction) {
    Bone* bone = targetBone(skeleton);
    if (!bone) return;
    BoneData& data = bone->getData();
    const double setupX = data.getScaleX(), setupY = data.getScaleY();
    if (time < _frames[0]) {
        if (blend == MixBlend_Setup) {
            bone->setScaleX(data.getScaleX());
            bone->setScaleY(data.getScaleY());
        } else if (blend == MixBlend_First) {
            double currentX = bone->getScaleX(), currentY = bone->getScaleY();
            bone->setScaleX((float)(currentX + (setupX - currentX) * alpha));
            bone->setScaleY((float)(currentY + (setupY - currentY) * alpha));
        }
        return;
    }
    double x, y;
    exactValuesAt(time, x, y);
    x *= setupX;
    y *= setupY;
    const double currentX = bone->getScaleX(), currentY = bone->getScaleY();
    double toX, toY;
    if (alpha == 1) {
        if (blend == MixBlend_Add) {
            toX = currentX + x - setupX;
            toY = currentY + y - setupY;
        } else {
            toX = x;
            toY = y;
        }
    } else if (direction == MixDirection_Out) {
        switch (blend) {
            case MixBlend_Setup:
                toX = setupX + (std::fabs(x) * MathUtil::sign(setupX) - setupX) * alpha;
                toY = setupY + (std::fabs(y) * MathUtil::sign(setupY) - setupY) * alpha;
                break;
            case MixBlend_Add:
                toX = currentX + (std::fabs(x) * MathUtil::sign(currentX) - setupX) * alpha;
                toY = currentY + (std::fabs(y) * MathUtil::sign(currentY) - setupY) * alpha;
                break;
            default:
                toX = currentX + (std::fabs(x) * MathUtil::sign(currentX) - currentX) * alpha;
                toY = currentY + (std::fabs(y) * MathUtil::sign(currentY) - currentY) * alpha;
                break;
        }
    } else {
        double bx, by;
        switch (blend) {
            case MixBlend_Setup:
                bx = std::fabs(setupX) * MathUtil::sign(x);
                by = std::fabs(setupY) * MathUtil::sign(y);
                toX = bx + (x - bx) * alpha;
                toY = by + (y - by) * alpha;
                break;
            case MixBlend_Add:
                bx = MathUtil::sign(x);
                by = MathUtil::sign(y);
                toX = std::fabs(currentX) * bx + (x - std::fabs(setupX) * bx) * alpha;
                toY = std::fabs(currentY) * by + (y - std::fabs(setupY) * by) * alpha;
                break;
            default:
                bx = std::fabs(currentX) * MathUtil::sign(x);
                by = std::fabs(currentY) * MathUtil::sign(y);
                toX = bx + (x - bx) * alpha;
                toY = by + (y - by) * alpha;
                break;
        }
    }
    bone->setScaleX((float)toX);
    bone->setScaleY((float)toY);
}

}  // namespace spine
