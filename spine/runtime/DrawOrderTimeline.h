#pragma once

#include "spine/runtime/Timeline.h"

namespace spine {

// Keys of the draw order: per key the set-up index of each drawn slot, or an empty list for
// the set-up order.
class DrawOrderTimeline : public Timeline {
public:
    explicit DrawOrderTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;

    void setFrame(size_t frameIndex, float time, Vector<int>& drawOrder);
    size_t getFrameCount() const { return _frames.size(); }
    Vector<float>& getFrames() { return _frames; }
    Vector<Vector<int>>& getDrawOrders() { return _drawOrders; }

private:
    Vector<float> _frames;
    Vector<Vector<int>> _drawOrders;
};

}  // namespace spine
