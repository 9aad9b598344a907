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
    bool fits = _bytesPerVertex >= 2 * sizeof(float) && data->getVBytes() >= kVertices * _bytesPerVertex &&
                data->getIndexCount() >= kIndices;
    for (uint32_t k = 0; fits && k < kIndices; ++k) fits = data->getIndices()[k] < kVertices;
    if (!fits && !_reported) {
        kite::log("SimpleSprite2D:fillBuffers render data 0 does not hold a quad of 4 vertices and 6 indices");
        _reported = true;
    }
    if (fits) _reported = false;
    return fits;
}

void SimpleSprite2D::writeWorldCorners(const Mat4& world, RenderData* data) const {
    const float l = localValue(0), b = localValue(1), r = localValue(2), t = localValue(3);
    const float corners[kVertices][2] = {{l, b}, {r, b}, {l, t}, {r, t}};
    const uint32_t stride = _bytesPerVertex / 4 * 4;
    // The planar part of the matrix, as transformPoint applies it to an (x, y, 0, 1).
    const float* m = world.m;
    uint8_t* vertices = data->getVertices();
    for (uint32_t v = 0; v < kVertices; ++v) {
        const float x = corners[v][0], y = corners[v][1];
        const float xy[2] = {m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]};
        std::memcpy(vertices + v * stride, xy, sizeof(xy));
    }
}

void SimpleSprite2D::fillBuffers(NodeProxy* node, ModelBatcher* batcher, size_t index) {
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
    if (index < _iaDatas.size()) applyOpacity(_iaDatas[index], vertices, kVertices, _bytesPerVertex);
    if (aside) {
        buffer->writeVertices(offset.byteOffset, quad, vertexBytes);
    } else {
        buffer->markVerticesChanged();
    }
    uint16_t indices[kIndices];
    for (uint32_t k = 0; k < kIndices; ++k) indices[k] = static_cast<uint16_t>(offset.vertexOffset + data->getIndices()[k]);
    buffer->writeIndices(offset.indexOffset, indices, kIndices);
    FrameReplay& replay = batcher->getReplay();
    if (replay.isRecording()) {
        replay.noteSprite(node->getCullingMaskElement(), getDirtyFlags(), data->getVertices(),
                          static_cast<uint32_t>(vertexBytes), data->getIndices(), kIndices);
    }
}

}  // namespace renderer
}  // namespace kite
