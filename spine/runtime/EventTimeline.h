#pragma once

#include "spine/runtime/Timeline.h"

namespace spine {

// Keys of events; owns them.
class EventTimeline : public Timeline {
public:
    explicit EventTimeline(int frameCount);
    ~EventTimeline() override;

    // Adds the events keyed after lastTime up to and including time; a time before lastTime
    // means the animation looped, so the events up to its end fire first.
    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;

    // Takes ownership of the event; one replaced at the same key is freed.
    void setFrame(size_t frameIndex, Event* event);
    size_t getFrameCount() const { return _frames.size(); }
    Vector<float>& getFrames() { return _frames; }
    Vector<Event*>& getEvents() { return _events; }

private:
    Vector<float> _frames;
    Vector<Event*> _events;
};

}  // namespace spine
