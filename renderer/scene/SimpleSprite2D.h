#pragma once

#include "renderer/scene/AssemblerSprite.h"
#include "renderer/scene/BatchMeshBuffer.h"

namespace kite {
namespace renderer {

// The plain quad sprite: four vertices and six indices from render data 0, its world
// corners written straight from the local rectangle (left, bottom, right, top).
class SimpleSprite2D : public AssemblerSprite {
    friend class FrameReplay;

public:
    static constexpr uint32_t kVertices = 4;
    static constexpr uint32_t kIndices = 6;
    // Quads of vertex formats up to this size are built on the stack.
    static constexpr size_t kMaxQuadBytes = 4 * 64;

    void fillBuffers(NodeProxy* node, ModelBatcher* batcher, size_t index) override;
    // The x and y of world matrix m times the rectangle's corners (left, bottom, right,
    // top), written at the start of four vertices stride bytes apart.
    static void writeCorners(const float* m, const float* rect, uint32_t stride, uint8_t* vertices);
    // The same x and y pairs, vertex after vertex, into out, so that a caller which writes
    // them to more than one place computes them once. One compiled body for every caller:
    // a walk and a replay of the same sprite write the same bits, NaN payloads included.
    static void cornerPositions(const float* m, const float* rect, float out[2 * kVertices]);

private:
    // False (logged once) when render data 0 cannot hold a quad or its indices leave it.
    bool quadFits(const RenderData* data);
    void writeWorldCorners(const Mat4& world, RenderData* data) const;
    static void quadIndices(const uint16_t* indices, uint32_t firstVertex, uint16_t* out);
    void noteForReplay(NodeProxy* node, ModelBatcher* batcher, BatchMeshBuffer* buffer,
                       const BatchMeshBuffer::OffsetInfo& offset, size_t index, RenderData* data);

    bool _reported = false;
};

}  // namespace renderer
}  // namespace kite
