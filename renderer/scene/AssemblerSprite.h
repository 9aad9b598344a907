#pragma once

#include "renderer/scene/Assembler.h"
#include "renderer/scene/SharedArray.h"

#include <vector>

namespace kite {
namespace renderer {

// A sprite's assembler: script keeps the sprite's local geometry in a small shared
// array, and world-space positions are regenerated only when the sprite, its node's
// matrix or its opacity changed. The render data keeps the local positions; the world
// positions live here, so a moved sprite is always transformed from where script put it.
class AssemblerSprite : public Assembler {
public:
    AssemblerSprite();
    ~AssemblerSprite() override = default;

    void handle(NodeProxy* node, ModelBatcher* batcher, Scene* scene) override;
    void fillBuffers(NodeProxy* node, ModelBatcher* batcher, size_t index) override;

    // A source without an array keeps the current one.
    virtual void setLocalData(const SharedArray::Source& source);
    // World positions of every record from their local ones.
    virtual void transformToWorld(const Mat4& world);
    virtual void generateLocalVertices() {}

    // The first n local values, or null when script did not give that many.
    const float* localValues(size_t n) const {
        return _localData.count(sizeof(float)) >= n ? _localData.element<float>(0) : nullptr;
    }
    // Local value i, or 0 when script did not give that many.
    float localValue(size_t i) const {
        const float* value = _localData.element<float>(i);
        return value != nullptr ? *value : 0.0f;
    }

protected:
    bool needsRebuild(const NodeProxy* node) const;
    // What the sprite's vertices are transformed by: the node's world matrix, or nothing
    // when the batch itself carries the matrix (or script asked to ignore it).
    const Mat4& vertexMatrix(const NodeProxy* node) const;
    // Local vertex v of render data 0, position at the start of the vertex; false when
    // the render data has no such vertex. withZ writes a third component of 0.
    bool writeLocalVertex(size_t v, float x, float y, bool withZ);
    // The 4x4 grid of a 9-slice sprite from 8 local values: column x, row y.
    void writeSlicedGrid(bool withZ);
    void transformRecord(size_t index, const Mat4& world);
    bool holdsWorldPositions(size_t index, size_t count) const;
    // Overwrites the positions of count copied vertices with the record's world ones.
    void writeWorldPositions(size_t index, uint8_t* vertices, size_t count) const;

    SharedArray _localData;
    std::vector<std::vector<float>> _worldPositions;
};

}  // namespace renderer
}  // namespace kite
