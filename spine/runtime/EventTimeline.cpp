/*
 * Stores event keys as two parallel arrays, times and events, and collects the events passed
 * between two points in time. setFrame fills both arrays at one index, and apply relies on the
 * times being in ascending order. The skeleton, alpha, blend and direction have no effect on the
 * result.
 */
#include "spine/runtime/EventTimeline.h"

#include <cfloat>

#include "spine/runtime/Animation.h"
#include "spine/runtime/Event.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

EventTimeline::EventTimeline(int frameCount) {
    _frames.setSize((size_t)frameCount, 0);
    _events.setSize((size_t)frameCount, nullptr);
}

EventTimeline::~EventTimeline() {
    for (size_t i = 0; i < _events.size(); ++i) {
        Event* event = _events[i];
        // The same event object may sit at several keys; free it once.
        for (size_t j = i + 1; j < _events.size(); ++j) {
            if (_events[j] == event) _events[j] = nullptr;
        }
        delete event;
    }
}

int EventTimeline::getPropertyId() { return (int)TimelineType_Event << 24; }

void EventTimeline::setFrame(size_t frameIndex, Event* event) {
    if (frameIndex >= _frames.size()) {
        // Ownership has already passed to the timeline, so an event that cannot be stored is freed
        // here.
        delete event;
        return;
    }
    Event* old = _events[frameIndex];
    _frames[frameIndex] = event ? event->getTime() : 0;
    _events[frameIndex] = event;
    // Tested after the slot is overwritten, so contains finds the old event only if another key
    // still uses it.
    if (old && old != event && !_events.contains(old)) delete old;
}

void EventTimeline::apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha,
                          MixBlend blend, MixDirection direction) {
    if (!events || _frames.size() == 0) return;
    size_t frameCount = _frames.size();
    // With keys at 0, 0.5 and 1, going from 0.9 to 0.1 first adds the key at 1, then restarts from
    // -1 and adds the key at 0.
    if (lastTime > time) {
        apply(skeleton, lastTime, FLT_MAX, events, alpha, blend, direction);
        lastTime = -1.0f;
    } else if (lastTime >= _frames[frameCount - 1]) {
        return;
    }
    if (time < _frames[0]) return;
    size_t frame = 0;
    if (lastTime >= _frames[0]) {
        frame = frameCount < 2 ? 1 : (size_t)Animation::binarySearch(_frames, lastTime);
        // Steps back to the first of several keys that share one time, so that all of them fire.
        float frameTime = frame < frameCount ? _frames[frame] : FLT_MAX;
        while (frame > 0 && frame <= frameCount && _frames[frame - 1] == frameTime) frame--;
    }
    for (; frame < frameCount && time >= _frames[frame]; ++frame) {
        if (_events[frame]) events->add(_events[frame]);
    }
}

}  // namespace spine
