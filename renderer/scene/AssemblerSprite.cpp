/*
 * Turns a sprite's local vertices into batched world-space ones. For each record, fillBuffers asks
 * needsRebuild whether anything changed, lets generateLocalVertices refresh the local data, and
 * has transformRecord cache the world positions. It then copies the vertices into the shared batch
 * buffer and lays the cached positions, the opacity and the rebased indices over that copy. The
 * rebuild bit is shared by all records, so it is cleared once they have been handled, not after
 * the first one.
 */
#include "renderer/scene/AssemblerSprite.h"

#include "renderer/scene/BatchMeshBuffer.h"
#include "renderer/scene/ModelBatcher.h"
#include "renderer/scene/NodeProxy.h"
#include "renderer/scene/RenderData.h"
#include "renderer/scene/RenderDataList.h"

#include <cstring>

namespace kite {
namespace renderer {

AssemblerSprite::AssemblerSprite() { markAsSpriteAssembler(); }

void AssemblerSprite::setLocalData(const SharedArray::Source& source) {
    // The revision is bumped even when the old array stays, so a frame recorded by FrameReplay no
    // longer matches.
    if (source.object != nullptr || source.data != nullptr) _localData.bind(source);
    SceneRevision::bump();
}

void AssemblerSprite::handle(NodeProxy* node, ModelBatcher* batcher, Scene* scene) {
    Assembler::handle(node, batcher, scene);
    // Every record has had its chance to rebuild this frame.
    disableDirty(REBUILD_VERTICES);
}

const Mat4& AssemblerSprite::vertexMatrix(const NodeProxy* node) const {
    return _useModel || _ignoreWorldMatrix ? Mat4::IDENTITY : node->getWorldMatrix();
}

bool AssemblerSprite::needsRebuild(const NodeProxy* node) const {
    return isDirty(REBUILD_VERTICES) || node->hasFlag(NodeFlags::WORLD_MATRIX_CHANGED | NodeFlags::OPACITY_CHANGED);
}

// The bounds test takes the whole vertex, not just its position: at 20 bytes a vertex, an 80-byte
// store accepts v = 3, which ends at 80, and refuses v = 4, which would end at 100.
bool AssemblerSprite::writeLocalVertex(size_t v, float x, float y, bool withZ) {
    RenderData* data = _datas != nullptr ? _datas->getRenderData(0) : nullptr;
    const size_t components = withZ ? 3 : 2;
    if (data == nullptr || _bytesPerVertex < components * sizeof(float)) return false;
    if ((v + 1) * _bytesPerVertex > data->getVBytes()) return false;
    const float position[3] = {x, y, 0.0f};
    std::memcpy(data->getVertices() + v * _bytesPerVertex, position, components * sizeof(float));
    return true;
}

// Row 1, column 2 writes vertex 6, with x from local value 4 and y from local value 3. The first
// vertex that does not fit ends the grid, and those before it stay written.
void AssemblerSprite::writeSlicedGrid(bool withZ) {
    for (size_t r = 0; r < 4; ++r) {
        for (size_t c = 0; c < 4; ++c) {
            if (!writeLocalVertex(4 * r + c, localValue(2 * c), localValue(2 * r + 1), withZ)) return;
        }
    }
}

// Works from the local vertices already present. With the bit cleared, a later fillBuffers keeps
// these positions unless the node's flags ask for a rebuild or the vertex count differs.
void AssemblerSprite::transformToWorld(const Mat4& world) {
    if (_datas == nullptr || _vfmt == nullptr) return;
    for (size_t i = 0; i < _iaDatas.size(); ++i) transformRecord(i, world);
    disableDirty(REBUILD_VERTICES);
}

void AssemblerSprite::transformRecord(size_t index, const Mat4& world) {
    Range range;
    // Positions of other sizes are not transformed; the batch then gets them as the render data
    // holds them.
    if (_vfPos == nullptr || (_vfPos->num != 2 && _vfPos->num != 3)) return;
    if (!resolveRange(index, &range, _bytesPerVertex)) return;
    if (_worldPositions.size() <= index) _worldPositions.resize(index + 1);
    std::vector<float>& out = _worldPositions[index];
    const uint32_t components = _vfPos->num;
    out.resize(range.vertexCount * components);
    const uint8_t* first = range.data->getVertices() + range.vertexStart * _bytesPerVertex;
    for (uint32_t v = 0; v < range.vertexCount; ++v) {
        float local[3];
        std::memcpy(local, first + v * _bytesPerVertex + _posOffset * 4, components * sizeof(float));
        transformPoint(world, components, local, &out[v * components]);
    }
}

// Compares float counts, so a record whose vertex count changed is transformed again: 4 vertices
// of 2 components need exactly 8 floats.
bool AssemblerSprite::holdsWorldPositions(size_t index, size_t count) const {
    return _vfPos != nullptr && index < _worldPositions.size() && _worldPositions[index].size() == count * _vfPos->num;
}

void AssemblerSprite::writeWorldPositions(size_t index, uint8_t* vertices, size_t count) const {
    if (!holdsWorldPositions(index, count)) return;
    const std::vector<float>& world = _worldPositions[index];
    const size_t components = _vfPos->num;
    for (size_t v = 0; v < count; ++v) {
        std::memcpy(vertices + v * _bytesPerVertex + _posOffset * 4, &world[v * components], components * sizeof(float));
    }
}

void AssemblerSprite::fillBuffers(NodeProxy* node, ModelBatcher* batcher, size_t index) {
    if (_datas == nullptr || _vfmt == nullptr || index >= _iaDatas.size()) return;
    BatchMeshBuffer* buffer = batcher->getBuffer(_vfmt);
    const bool rebuild = needsRebuild(node);
    // Comes before transformRecord, which reads the local vertices this may write.
    if (rebuild) generateLocalVertices();
    Range range;
    if (!resolveRange(index, &range, _bytesPerVertex)) return;
    // Also when script changed the range without asking for a rebuild.
    if (rebuild || !holdsWorldPositions(index, range.vertexCount)) transformRecord(index, vertexMatrix(node));
    BatchMeshBuffer::OffsetInfo offset;
    if (!buffer->request(range.vertexCount, range.indexCount, &offset)) return;
    // Taken after request, which may have grown the store or switched to another page.
    uint8_t* vertices = buffer->getVertexBytes() + offset.byteOffset;
    std::memcpy(vertices, range.data->getVertices() + range.vertexStart * _bytesPerVertex,
                range.vertexCount * _bytesPerVertex);
    writeWorldPositions(index, vertices, range.vertexCount);
    applyOpacity(_iaDatas[index], vertices, range.vertexCount, _bytesPerVertex);
    rebaseIndices(range.data->getIndices() + range.indexStart, range.indexCount, range.vertexStart,
                  offset.vertexOffset, buffer->getIndices() + offset.indexOffset);
}

}  // namespace renderer
}  // namespace kite
