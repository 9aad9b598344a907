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
    // The same x and y pairs, vertex after vertex, into out: inline, so that a caller which
    // writes them to more than one place computes them once.
    static void cornerPositions(const float* m, const float* rect, float out[2 * kVertices]) {
        // The planar part of the matrix, as transformPoint applies it to an (x, y, 0, 1):
        // (m0 x + m4 y) + m12 and (m1 x + m5 y) + m13, each product taken once.
        const float l = rect[0], b = rect[1], r = rect[2], t = rect[3];
        const float xl = m[0] * l, xr = m[0] * r, yl = m[1] * l, yr = m[1] * r;
        const float xb = m[4] * b, xt = m[4] * t, yb = m[5] * b, yt = m[5] * t;
        out[0] = xl + xb + m[12];
        out[1] = yl + yb + m[13];
        out[2] = xr + xb + m[12];
        out[3] = yr + yb + m[13];
        out[4] = xl + xt + m[12];
        out[5] = yl + yt + m[13];
        out[6] = xr + xt + m[12];
        out[7] = yr + yt + m[13];
    }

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
