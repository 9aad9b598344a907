/*
 * Owns one GL array buffer and keeps its size, vertex count and format in step with what was
 * uploaded. Both init and replace prepare the size and the new-store flag, then leave the upload
 * to update. That flag stays set until an upload has gone through, so a buffer created without
 * data gets its store with the first real update. The format is retained while it is set and given
 * up in destroy.
 */
#include "renderer/gfx/VertexBuffer.h"

#include "renderer/gfx/BufferUpload.h"
#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/GLStateCache.h"
#include "renderer/gfx/RendererLog.h"
#include "renderer/gfx/VertexFormat.h"

#include <limits>

namespace kite {
namespace renderer {

VertexBuffer* VertexBuffer::create(DeviceGraphics* device, VertexFormat* format, uint16_t usage, const void* data,
                                   size_t dataByteLength, uint32_t numVertices) {
    return createAutoreleased<VertexBuffer>(device, format, usage, data, dataByteLength, numVertices);
}

VertexBuffer::~VertexBuffer() {
    destroy();
    _fetchDataCallback = nullptr;
}

bool VertexBuffer::init(DeviceGraphics* device, VertexFormat* format, uint16_t usage, const void* data,
                        size_t dataByteLength, uint32_t numVertices) {
    _device = device;
    setFormat(format);
    _usage = usage;
    _needsNewStore = true;
    _numVertices = numVertices;
    _bytes = numVertices * (_format ? _format->_bytes : 0);
    gl.GenBuffers(1, &_glID);
    update(0, data, dataByteLength);
    return true;
}

void VertexBuffer::replace(const void* data, size_t dataByteLength) {
    // A size of 0 makes any data exceed the store, so update takes its growing path and sizes the
    // new store to the data. Empty or oversized input skips this, which leaves the recorded size
    // of the current store intact.
    if (data != nullptr && dataByteLength > 0 && dataByteLength <= std::numeric_limits<uint32_t>::max()) {
        _needsNewStore = true;
        _bytes = 0;
    }
    update(0, data, dataByteLength);
}

void VertexBuffer::update(uint32_t byteOffset, const void* data, size_t dataByteLength) {
    if (data == nullptr || dataByteLength == 0) return;
    if (_glID == 0) {
        rendererLog('E', 86, "The buffer is destroyed");
        return;
    }
    if (exceedsStore(byteOffset, dataByteLength, _bytes)) {
        // Growing replaces the whole store, so it is allowed just for writes from offset 0; at
        // another offset the bytes before it would be lost.
        if (byteOffset != 0 || dataByteLength > std::numeric_limits<uint32_t>::max()) {
            rendererLog('E', 104, "Failed to update vertex buffer data, bytes exceed.");
            return;
        }
        _needsNewStore = true;
        const uint32_t vertexBytes = _format ? _format->_bytes : 0;
        _bytes = static_cast<uint32_t>(dataByteLength);
        // The count follows the new size: 3600 bytes of a 24-byte format make 150 vertices.
        // Without a format it is 0, which also avoids dividing by zero.
        _numVertices = vertexBytes == 0 ? 0 : _bytes / vertexBytes;
    }
    glStateCache::bindBuffer(GL_ARRAY_BUFFER, _glID);
    uploadBufferBytes(GL_ARRAY_BUFFER, _needsNewStore, _bytes, byteOffset, data, dataByteLength, _usage);
    _needsNewStore = false;
    glStateCache::bindBuffer(GL_ARRAY_BUFFER, 0);
}

void VertexBuffer::destroy() {
    // The zero name makes a second call harmless, as when the destructor runs after an explicit
    // destroy.
    if (_glID == 0) return;
    setFormat(nullptr);
    glStateCache::deleteBuffers(1, &_glID);
    _glID = 0;
}

void VertexBuffer::setFormat(VertexFormat* format) {
    if (format == _format) return;
    // The new format is retained before the old one is released, so it cannot be freed in between
    // if the old one held its last reference.
    if (format) format->retain();
    if (_format) _format->release();
    _format = format;
}

}  // namespace renderer
}  // namespace kite
