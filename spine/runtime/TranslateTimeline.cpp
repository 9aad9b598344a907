/*
 * Builds and fills a bone's position keys; applying them is left to the inline pose in the header.
 */
#include "spine/runtime/TranslateTimeline.h"

#include "spine/runtime/Animation.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

TranslateTimeline::TranslateTimeline(int frameCount) : TranslateTimeline(frameCount, Direct_Translate) {}

TranslateTimeline::TranslateTimeline(int frameCount, DirectKind direct, StateRule rule)
    : CurveTimeline(frameCount, rule, direct), _boneIndex(0) {
    _frames.setSize((size_t)frameCount * ENTRIES, 0);
}

TranslateTimeline::~TranslateTimeline() = default;

int TranslateTimeline::getPropertyId() { return ((int)TimelineType_Translate << 24) + _boneIndex; }

void TranslateTimeline::setFrame(int frameIndex, float time, float x, float y) {
    size_t i = (size_t)frameIndex * ENTRIES;
    // The sign needs its own test: index -1 makes i + ENTRIES wrap round to 0, which would pass
    // the size test.
    if (frameIndex < 0 || i + ENTRIES > _frames.size()) return;
    // Values kept from an earlier pose came from the old keys, so they are dropped before the key
    // changes.
    forgetKeyed();
    _frames[i] = time;
    _frames[i + X] = x;
    _frames[i + Y] = y;
}

void TranslateTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha, MixBlend blend,
                              MixDirection) {
    pose(skeleton, time, alpha, blend);
}

}  // namespace spine
