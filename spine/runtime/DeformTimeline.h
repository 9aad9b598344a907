#pragma once

#include "spine/runtime/CurveTimeline.h"

namespace spine {

class VertexAttachment;

// Keys of vertex offsets for one attachment of one slot: (time) plus a full offset list, or
// an empty one for a key at the set-up (no offsets of a weighted attachment, else its set-up
// positions).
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
    // A key's values: its own list, or the set-up's for a key at the set-up.
    const float* valuesOf(size_t frame, const float* setup) const {
        return _frameVertices[frame].size() ? _frameVertices[frame].buffer() : setup;
    }
    VertexAttachment* getAttachment() { return _attachment; }
    void setAttachment(VertexAttachment* value) { _attachment = value; }

private:
    void applyBefore(Vector<float>& deform, VertexAttachment& attachment, size_t vertexCount, float alpha, MixBlend blend);
    void blendInto(float* deform, const float* target, const float* setup, size_t count, float alpha, MixBlend blend);

    int _slotIndex;
    Vector<float> _frames;
    Vector<Vector<float>> _frameVertices;
    Vector<float> _zeros;  // the set-up of a weighted attachment's keys, as long as its deform
    VertexAttachment* _attachment;
};

}  // namespace spine
