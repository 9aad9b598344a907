#include "bindings/gl/manual/VertexFunctions.h"


namespace kite {
namespace bindings {
namespace webgl {

namespace {

bool isAttributeType(GLenum type) {
    return type == GL_BYTE || type == GL_UNSIGNED_BYTE || type == GL_SHORT || type == GL_UNSIGNED_SHORT ||
           type == GL_FLOAT;
}

// What stride and offset must be multiples of for the type.
int32_t alignmentOf(GLenum type) {
    if (type == GL_SHORT || type == GL_UNSIGNED_SHORT) return 2;
    if (type == GL_FLOAT) return 4;
    return 1;
}

}  // namespace

void enableVertexAttribArray(GLuint index) { glStateCache::enableVertexAttribArray(index); }

void disableVertexAttribArray(GLuint index) { glStateCache::disableVertexAttribArray(index); }

GLCheck vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLint stride, GLint offset) {
    if (!isAttributeType(type)) return GLCheck::failed(GL_INVALID_ENUM);
    if (static_cast<uint32_t>(stride) >= 256) return GLCheck::failed(GL_INVALID_VALUE);
    if (offset < 0) return GLCheck::failed(GL_INVALID_VALUE);
    const int32_t alignment = alignmentOf(type);
    if (stride % alignment != 0 || offset % alignment != 0) return GLCheck::failed(GL_INVALID_OPERATION);
    glStateCache::vertexAttribPointer(index, size, type, normalized, stride, static_cast<uint64_t>(offset));
    return GLCheck::passed();
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
