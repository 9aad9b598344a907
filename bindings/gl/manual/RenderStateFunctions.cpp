#include "bindings/gl/manual/RenderStateFunctions.h"

namespace kite {
namespace bindings {
namespace webgl {

namespace {

bool isCapability(GLenum cap) {
    switch (cap) {
        case GL_CULL_FACE:
        case GL_DEPTH_TEST:
        case GL_STENCIL_TEST:
        case GL_DITHER:
        case GL_BLEND:
        case GL_SCISSOR_TEST:
        case GL_POLYGON_OFFSET_FILL:
        case GL_SAMPLE_ALPHA_TO_COVERAGE:
        case GL_SAMPLE_COVERAGE:
            return true;
        default:
            return false;
    }
}

}  // namespace

void clear(GLbitfield mask) { gl.Clear(mask); }

void clearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) { gl.ClearColor(red, green, blue, alpha); }

GLCheck enable(RequiredEnum cap) {
    if (!isCapability(cap.value)) return GLCheck::failed(GL_INVALID_ENUM);
    gl.Enable(cap.value);
    return GLCheck::passed();
}

void disable(GLenum cap) { gl.Disable(cap); }

void scissor(GLint x, GLint y, GLint width, GLint height) { glStateCache::scissor(x, y, width, height); }

void viewport(GLint x, GLint y, GLint width, GLint height) { glStateCache::viewport(x, y, width, height); }

GLCheck drawArrays(GLenum mode, GLint first, GLint count) {
    if (first < 0) return GLCheck::failed(GL_INVALID_VALUE);
    GLint program = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program < 1) return GLCheck::failed(GL_INVALID_OPERATION);
    GLint bufferSize = 0;
    gl.GetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bufferSize);
    const int64_t vertexBytes = glStateCache::getBoundVertexStride();
    const int64_t needed = vertexBytes * (count > 0 ? int64_t(first) + count : int64_t(count));
    if (needed > bufferSize) return GLCheck::failed(GL_INVALID_OPERATION);
    gl.DrawArrays(mode, first, count);
    return GLCheck::passed();
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
