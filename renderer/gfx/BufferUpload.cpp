#include "renderer/gfx/BufferUpload.h"

#include "renderer/gfx/GLDispatch.h"

namespace kite {
namespace renderer {

void uploadBufferBytes(GLenum target, bool allocate, uint32_t storeBytes, uint32_t byteOffset, const void* data,
                       size_t n, GLenum usage) {
    const GLsizeiptr size = static_cast<GLsizeiptr>(n);
    if (!allocate) {
        gl.BufferSubData(target, byteOffset, size, data);
        return;
    }
    if (byteOffset == 0 && n == storeBytes) {
        gl.BufferData(target, storeBytes, data, usage);
        return;
    }
    gl.BufferData(target, storeBytes, nullptr, usage);
    gl.BufferSubData(target, byteOffset, size, data);
}

}  // namespace renderer
}  // namespace kite
