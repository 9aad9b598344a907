/*
 * Picks the GL calls for a buffer write: a partial update of the existing store, one allocation
 * that carries the data, or an empty allocation followed by a partial update.
 */
#include "renderer/gfx/BufferUpload.h"

#include "renderer/gfx/GLStateCache.h"

namespace kite {
namespace renderer {

void uploadBufferBytes(GLenum target, bool allocate, uint32_t storeBytes, uint32_t byteOffset, const void* data,
                       size_t n, GLenum usage) {
    const GLsizeiptr size = static_cast<GLsizeiptr>(n);
    if (!allocate) {
        glStateCache::bufferSubData(target, byteOffset, size, data, glStateCache::IndexCopy::NONE);
        return;
    }
    if (byteOffset == 0 && n == storeBytes) {
        glStateCache::bufferData(target, storeBytes, data, usage, glStateCache::IndexCopy::NONE);
        return;
    }
    // Bytes outside the range written next stay undefined until a later write.
    glStateCache::bufferData(target, storeBytes, nullptr, usage, glStateCache::IndexCopy::NONE);
    glStateCache::bufferSubData(target, byteOffset, size, data, glStateCache::IndexCopy::NONE);
}

}  // namespace renderer
}  // namespace kite
