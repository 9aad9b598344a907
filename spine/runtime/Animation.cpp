/*
 * Plays a set of timelines over a skeleton as one unit, first wrapping the times when looping. The
 * animation owns its timelines and deletes them.
 */
#include "spine/runtime/Animation.h"

#include "spine/runtime/MathUtil.h"
#include "spine/runtime/Timeline.h"

namespace spine {

Animation::Animation(const String& name, Vector<Timeline*>& timelines, float duration)
    : _timelines(timelines), _duration(duration), _name(name) {}

Animation::~Animation() {
    for (size_t i = 0; i < _timelines.size(); ++i) delete _timelines[i];
}

void Animation::apply(Skeleton& skeleton, float lastTime, float time, bool loop, Vector<Event*>* events, float alpha,
                      MixBlend blend, MixDirection direction) {
    // A zero duration would leave nothing to divide by, so such an animation is never wrapped.
    if (loop && _duration != 0) {
        time = MathUtil::fmod(time, _duration);
        // Wrapping can leave lastTime above time: with duration 2, 3.5 to 4.5 becomes 1.5 to 0.5.
        // Zero and negative values pass through unchanged.
        if (lastTime > 0) lastTime = MathUtil::fmod(lastTime, _duration);
    }
    for (size_t i = 0; i < _timelines.size(); ++i)
        _timelines[i]->apply(skeleton, lastTime, time, events, alpha, blend, direction);
}

bool Animation::hasTimeline(int propertyId) {
    for (size_t i = 0; i < _timelines.size(); ++i) {
        if (_timelines[i]->getPropertyId() == propertyId) return true;
    }
    return false;
}

int Animation::binarySearch(const Vector<float>& values, float target) { return binarySearch(values, target, 1); }

}  // namespace spine
