/*
 * Copies particle and trail geometry into the batch buffer of its vertex format. fillBuffers()
 * picks format and stride by the record index, finds the record's range in the render data,
 * reserves room for it, then copies the vertices and moves the indices to match.
 */
#include "renderer/scene/Particle3DAssembler.h"

#include "renderer/gfx/RetainedSlot.h"
#include "renderer/scene/BatchMeshBuffer.h"
#include "renderer/scene/ModelBatcher.h"
#include "renderer/scene/RenderData.h"

#include <cstring>

namespace kite {
namespace renderer {

Particle3DAssembler::~Particle3DAssembler() {
    if (_trailVertexFormat != nullptr) _trailVertexFormat->release();
}

void Particle3DAssembler::setTrailVertexFormat(VertexFormat* format) {
    if (format == _trailVertexFormat) return;
    assignRetained(_trailVertexFormat, format);
    // A null format keeps the old stride, which goes unread because fillBuffers() returns first
    // for a null format.
    if (format != nullptr) _trailBytesPerVertex = format->_bytes;
}

void Particle3DAssembler::fillBuffers(NodeProxy*, ModelBatcher* batcher, size_t index) {
    VertexFormat* format = index == 0 ? _vfmt : _trailVertexFormat;
    const uint32_t bytesPerVertex = index == 0 ? _bytesPerVertex : _trailBytesPerVertex;
    if (_datas == nullptr || format == nullptr || index >= _iaDatas.size()) return;
    BatchMeshBuffer* buffer = batcher->getBuffer(format);
    Range range;
    if (!resolveRange(index, &range, bytesPerVertex)) return;
    BatchMeshBuffer::OffsetInfo offset;
    if (!buffer->request(range.vertexCount, range.indexCount, &offset)) return;
    std::memcpy(buffer->getVertexBytes() + offset.byteOffset,
                range.data->getVertices() + range.vertexStart * bytesPerVertex, range.vertexCount * bytesPerVertex);
    // Vertex 5 of a range that starts at 4 is copied to place 1 of the reserved room, so its
    // indices must move with it.
    rebaseIndices(range.data->getIndices() + range.indexStart, range.indexCount, range.vertexStart,
                  offset.vertexOffset, buffer->getIndices() + offset.indexOffset);
}

}  // namespace renderer
}  // namespace kite
