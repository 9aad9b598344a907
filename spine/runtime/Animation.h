/*
 * Holds a list of timelines under a name with a duration, and searches keys laid out in flat float
 * arrays. getTimelines() gives out the list itself, not a copy, so a change made through it
 * changes the animation for every AnimationState that plays it.
 */
#pragma once

#include "spine/runtime/MixBlend.h"
#include "spine/runtime/MixDirection.h"
#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"
#include "spine/runtime/Vector.h"

namespace spine {

class Event;
class Skeleton;
class Timeline;

// A named set of timelines; owns them.
class Animation : public SpineObject {
public:
    Animation(const String& name, Vector<Timeline*>& timelines, float duration);
    ~Animation() override;

    void apply(Skeleton& skeleton, float lastTime, float time, bool loop, Vector<Event*>* events, float alpha,
               MixBlend blend, MixDirection direction);
    bool hasTimeline(int propertyId);

    const String& getName() const { return _name; }
    Vector<Timeline*>& getTimelines() { return _timelines; }
    float getDuration() const { return _duration; }
    void setDuration(float value) { _duration = value; }

    // Index of the first key after `target`, in keys of `step` floats (times first).
    static int binarySearch(const Vector<float>& values, float target, int step) {
        // Expects at least two keys and a target before the last one; at or past the last key it
        // still answers with that key's index. With keys at 0, 1 and 2 and a step of 2, target 1.5
        // gives 4, where time 2 lies.
        int low = 0;
        int high = (int)values.size() / step - 2;
        if (high <= 0) return step;
        int current = high >> 1;
        while (true) {
            if (values[(current + 1) * step] <= target) {
                low = current + 1;
            } else {
                high = current;
            }
            if (low == high) return (low + 1) * step;
            current = (low + high) >> 1;
        }
    }
    static int binarySearch(const Vector<float>& values, float target);

private:
    Vector<Timeline*> _timelines;
    float _duration;
    const String _name;
};

}  // namespace spine
