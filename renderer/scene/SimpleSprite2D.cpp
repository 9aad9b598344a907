/*
 * Writes a sprite of four vertices and six indices into the batch buffer. fillBuffers() checks the
 * render data, recomputes the corners there when the node needs it, and copies the quad with its
 * opacity into the buffer, by way of a local copy when no rebuild is needed and the quad is small
 * enough. While a frame is being recorded, noteForReplay() then describes the quad to the replay;
 * a case that cannot be noted stops the replay.
 */
#include "renderer/scene/SimpleSprite2D.h"

#include "foundation/Log.h"
#include "renderer/scene/BatchMeshBuffer.h"
#include "renderer/scene/ModelBatcher.h"
#include "renderer/scene/NodeProxy.h"
#include "renderer/scene/RenderData.h"
#include "renderer/scene/RenderDataList.h"

#include <cstring>

namespace kite {
namespace renderer {

bool SimpleSprite2D::quadFits(const RenderData* data) {
    // The sizes are checked before the indices are read. At 20 bytes a vertex the data must hold
    // 80 bytes and 6 indices, and an index of 4 or more is refused because it would point past the
    // quad's own vertices.
    bool fits = _bytesPerVertex >= 2 * sizeof(float) && data->getVBytes() >= kVertices * _bytesPerVertex &&
                data->getIndexCount() >= kIndices;
    for (uint32_t k = 0; fits && k < kIndices; ++k) fits = data->getIndices()[k] < kVertices;
    // One log line per run of bad frames: a quad that fits arms the message again.
    if (!fits && !_reported) {
        kite::log("SimpleSprite2D:fillBuffers render data 0 does not hold a quad of 4 vertices and 6 indices");
        _reported = true;
    }
    if (fits) _reported = false;
    return fits;
}

void SimpleSprite2D::writeWorldCorners(const Mat4& world, RenderData* data) const {
    const float rect[4] = {localValue(0), localValue(1), localValue(2), localValue(3)};
    writeCorners(world.m, rect, _bytesPerVertex / 4 * 4, data->getVertices());
}

void SimpleSprite2D::writeCorners(const float* m, const float* rect, uint32_t stride, uint8_t* vertices) {
    float xy[2 * kVertices];
    cornerPositions(m, rect, xy);
    // Writes just the first two floats of each vertex; the bytes after them keep their values.
    for (uint32_t v = 0; v < kVertices; ++v) std::memcpy(vertices + v * stride, xy + 2 * v, 2 * sizeof(float));
}

void SimpleSprite2D::fillBuffers(NodeProxy* node, ModelBatcher* batcher, size_t index) {
    // Mesh 0 serves every index; index picks the record that gives the opacity.
    RenderData* data = _datas != nullptr ? _datas->getRenderData(0) : nullptr;
    if (data == nullptr || _vfmt == nullptr) return;
    if (!quadFits(data)) {
        // Script may mend the data in place.
        batcher->getReplay().stop();
        return;
    }
    BatchMeshBuffer* buffer = batcher->getBuffer(_vfmt);
    const size_t vertexBytes = kVertices * _bytesPerVertex;
    // A sprite that may be unchanged is built aside and handed to the buffer, which keeps
    // what its GPU store already holds: a sprite that did not change costs no upload. A
    // moved one is written in place.
    const bool rebuild = needsRebuild(node);
    uint8_t quad[kMaxQuadBytes];
    const bool aside = !rebuild && vertexBytes <= sizeof(quad);
    BatchMeshBuffer::OffsetInfo offset;
    if (!buffer->request(kVertices, kIndices, &offset, true)) return;
    // Always from the local rectangle, so the corners never drift however often the
    // node moves.
    if (rebuild) writeWorldCorners(vertexMatrix(node), data);
    uint8_t* vertices = aside ? quad : buffer->getVertexBytes() + offset.byteOffset;
    std::memcpy(vertices, data->getVertices(), vertexBytes);
    // Done on the copy, so the render data keeps its own colours and the next frame starts from
    // them again.
    if (index < _iaDatas.size()) applyOpacity(_iaDatas[index], vertices, kVertices, _bytesPerVertex);
    if (aside) {
        buffer->writeVertices(offset.byteOffset, quad, vertexBytes);
    } else {
        // These bytes went straight into the store, past writeVertices(), so the buffer has to be
        // told.
        buffer->markVerticesChanged();
    }
    uint16_t indices[kIndices];
    quadIndices(data->getIndices(), offset.vertexOffset, indices);
    buffer->writeIndices(offset.indexOffset, indices, kIndices);
    if (!batcher->getReplay().isRecording()) return;
    // A quad too large to stage is sent every frame, which a replay would not do.
    if (!aside && !rebuild) {
        batcher->getReplay().stop();
        return;
    }
    noteForReplay(node, batcher, buffer, offset, index, data);
}

void SimpleSprite2D::quadIndices(const uint16_t* indices, uint32_t firstVertex, uint16_t* out) {
    // With firstVertex 8, indices 0, 1, 2 become 8, 9, 10. The sum is cut to 16 bits, so
    // firstVertex + 3 must not pass 65535.
    for (uint32_t k = 0; k < kIndices; ++k) out[k] = static_cast<uint16_t>(firstVertex + indices[k]);
}

void SimpleSprite2D::noteForReplay(NodeProxy* node, ModelBatcher* batcher, BatchMeshBuffer* buffer,
                                   const BatchMeshBuffer::OffsetInfo& offset, size_t index, RenderData* data) {
    FrameReplay& replay = batcher->getReplay();
    const float* rect = localValues(4);
    if (rect == nullptr) {
        replay.stop();
        return;
    }
    FrameReplay::SpritePlace place;
    place.node = node;
    place.assembler = this;
    place.buffer = buffer;
    place.page = buffer->getCursor().page;
    place.offset = offset;
    place.store = buffer->getVertexBytes() + offset.byteOffset;
    place.world = vertexMatrix(node).m;
    place.rect = rect;
    place.stride = _bytesPerVertex;
    place.hasColor = _vfColor != nullptr;
    place.alphaOffset = _alphaOffset;
    place.withOpacity = index < _iaDatas.size();
    if (place.withOpacity) {
        place.opacitySet = _iaDatas[index].opacitySet;
        place.premultiplied = _iaDatas[index].premultiplied;
        place.opacity = _iaDatas[index].opacity;
    }
    // The render data's own bytes are noted, before opacity and before the vertex offset is added
    // to the indices.
    replay.noteSprite(place, data->getVertices(), kVertices * _bytesPerVertex, data->getIndices(), kIndices);
}

}  // namespace renderer
}  // namespace kite
