/*
 * Owns a GL element-array buffer and keeps its byte size and index count in step with what is
 * uploaded. Creation, replacement and partial writes all end in update(), which binds the buffer
 * through the state cache, uploads, then puts the device's own index binding back.
 */
#include "renderer/gfx/IndexBuffer.h"

#include "renderer/gfx/BufferUpload.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/GLStateCache.h"
#include "renderer/gfx/GLTypeSize.h"
#include "renderer/gfx/RendererLog.h"

#include <limits>

namespace kite {
namespace renderer {

IndexBuffer* IndexBuffer::create(DeviceGraphics* device, uint16_t format, uint16_t usage, const void* data,
                                 size_t dataByteLength, uint32_t numIndices) {
    return createAutoreleased<IndexBuffer>(device, format, usage, data, dataByteLength, numIndices);
}

IndexBuffer::~IndexBuffer() {
    destroy();
    _fetchDataCallback = nullptr;
}

uint32_t IndexBuffer::bytesPerIndexOf(uint16_t format) {
    const bool indexType = format == GL_UNSIGNED_BYTE || format == GL_UNSIGNED_SHORT || format == GL_UNSIGNED_INT;
    return indexType ? glTypeSize(format) : 0;
}

bool IndexBuffer::init(DeviceGraphics* device, uint16_t format, uint16_t usage, const void* data,
                       size_t dataByteLength, uint32_t numIndices) {
    _device = device;
    _format = format;
    _usage = usage;
    _numIndices = numIndices;
    _bytesPerIndex = bytesPerIndexOf(format);
    // With null data the update below returns early and this stays set, so the first update that
    // brings data asks for a store of _bytes.
    _needsNewStore = true;
    _bytes = _numIndices * _bytesPerIndex;
    gl.GenBuffers(1, &_glID);
    update(0, data, dataByteLength);
    return true;
}

void IndexBuffer::replace(const void* data, size_t dataByteLength) {
    if (data != nullptr && dataByteLength > 0 && dataByteLength <= std::numeric_limits<uint32_t>::max()) {
        _needsNewStore = true;
        // A size of zero makes the data exceed the store, so update() takes its growth path and
        // recomputes size and count. Null, empty or oversized data skips this and leaves the old
        // store in place.
        _bytes = 0;
    }
    update(0, data, dataByteLength);
}

void IndexBuffer::update(uint32_t byteOffset, const void* data, size_t dataByteLength) {
    if (_glID == 0) {
        rendererLog('E', 85, "The buffer is destroyed");
        return;
    }
    if (data == nullptr || dataByteLength == 0) return;
    if (exceedsStore(byteOffset, dataByteLength, _bytes)) {
        // Growth is only possible from offset 0, where the data fills the whole new store. With
        // 16-bit indices in an 8-byte store, 12 bytes at offset 0 give a 12-byte store and 6
        // indices; at offset 4 they are logged and dropped.
        if (byteOffset != 0 || dataByteLength > std::numeric_limits<uint32_t>::max()) {
            rendererLog('E', 97, "Failed to update index buffer data, bytes exceed.");
            return;
        }
        _needsNewStore = true;
        _bytes = static_cast<uint32_t>(dataByteLength);
        _numIndices = _bytesPerIndex == 0 ? 0 : _bytes / _bytesPerIndex;
    }
    glStateCache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _glID);
    uploadBufferBytes(GL_ELEMENT_ARRAY_BUFFER, _needsNewStore, _bytes, byteOffset, data, dataByteLength, _usage);
    _needsNewStore = false;
    restoreDrawStateBinding();
}

// A draw being described may already hold an index buffer; it must stay bound.
void IndexBuffer::restoreDrawStateBinding() {
    if (_device) {
        _device->restoreIndexBuffer();
    } else {
        glStateCache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void IndexBuffer::destroy() {
    if (_glID == 0) return;
    glStateCache::deleteBuffers(1, &_glID);
    // Zero makes a second call, such as the destructor's, do nothing, and makes later updates log
    // an error.
    _glID = 0;
}

}  // namespace renderer
}  // namespace kite
