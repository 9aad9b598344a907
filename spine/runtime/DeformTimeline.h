#pragma once

#include "spine/runtime/CurveTimeline.h"

namespace spine {

class VertexAttachment;

// Keys of vertex offsets for one attachment of one slot: (time) plus a full offset list.
class DeformTimeline : public CurveTimeline {
public:
    explicit DeformTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;

    void setFrame(int frameIndex, float time, Vector<float>& vertices);
    int getSlotIndex() const { return _slotIndex; }
    void setSlotIndex(int value) { _slotIndex = value; }
    Vector<float>& getFrames() { return _frames; }
    Vector<Vector<float>>& getVertices() { return _frameVertices; }
    VertexAttachment* getAttachment() { return _attachment; }
    void setAttachment(VertexAttachment* value) { _attachment = value; }

private:
    void applyBefore(Vector<float>& deform, VertexAttachment& attachment, size_t vertexCount, float alpha, MixBlend blend);
    void blendInto(float* deform, const float* target, const float* setup, size_t count, float alpha, MixBlend blend);

    int _slotIndex;
    Vector<float> _frames;
    Vector<Vector<float>> _frameVertices;
    VertexAttachment* _attachment;
};

}  // namespace spine
