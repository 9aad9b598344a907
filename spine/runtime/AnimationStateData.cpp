/*
 * Keeps mix durations in a list keyed by an ordered pair of animation pointers, so a mix from A to
 * B sets nothing for B to A.
 */
#include "spine/runtime/AnimationStateData.h"

#include "spine/runtime/SkeletonData.h"

namespace spine {

AnimationStateData::AnimationStateData(SkeletonData* skeletonData) : _skeletonData(skeletonData), _defaultMix(0) {}

void AnimationStateData::setMix(const String& fromName, const String& toName, double duration) {
    if (!_skeletonData) return;
    Animation* from = _skeletonData->findAnimation(fromName);
    Animation* to = _skeletonData->findAnimation(toName);
    if (from && to) setMix(from, to, duration);
}

void AnimationStateData::setMix(Animation* from, Animation* to, double duration) {
    if (!from || !to) return;
    // Mix equality compares only the two pointers, so the 0 here plays no part in the search.
    // Setting a pair again overwrites its entry.
    int index = _mixes.indexOf(Mix{from, to, 0});
    if (index >= 0) {
        _mixes[index].duration = duration;
    } else {
        _mixes.add(Mix{from, to, duration});
    }
}

double AnimationStateData::getMix(Animation* from, Animation* to) {
    int index = _mixes.indexOf(Mix{from, to, 0});
    return index >= 0 ? _mixes[index].duration : _defaultMix;
}

}  // namespace spine
