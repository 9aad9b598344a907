#pragma once

#include "renderer/scene/AssemblerSprite.h"

namespace kite {
namespace renderer {

// The plain quad sprite: four vertices and six indices from render data 0, its world
// corners written straight from the local rectangle (left, bottom, right, top).
class SimpleSprite2D : public AssemblerSprite {
public:
    static constexpr uint32_t kVertices = 4;
    static constexpr uint32_t kIndices = 6;
    // Quads of vertex formats up to this size are built on the stack.
    static constexpr size_t kMaxQuadBytes = 4 * 64;

    void fillBuffers(NodeProxy* node, ModelBatcher* batcher, size_t index) override;

private:
    // False (logged once) when render data 0 cannot hold a quad or its indices leave it.
    bool quadFits(const RenderData* data);
    void writeWorldCorners(const Mat4& world, RenderData* data) const;

    bool _reported = false;
};

}  // namespace renderer
}  // namespace kite
