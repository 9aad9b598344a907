#pragma once

// The `gl` functions of render state and clearing.

#include <GLES3/gl3.h>

#include <cstdint>

#include "bindings/gl/manual/GLConversions.h"
#include "bindings/gl/manual/GLFrame.h"

namespace kite {
namespace bindings {
namespace webgl {

void blendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
// WebGL 1 has the three equations of OpenGL ES 2 only (no MIN or MAX).
GLCheck blendEquation(GLenum mode);
GLCheck blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha);
// WebGL refuses a constant colour factor paired with a constant alpha factor.
GLCheck blendFunc(GLenum sfactor, GLenum dfactor);
GLCheck blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
void clearDepth(GLfloat depth);
void clearStencil(GLint s);
void colorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
void cullFace(GLenum mode);
void depthFunc(GLenum func);
void depthMask(GLboolean flag);
GLCheck depthRange(GLfloat zNear, GLfloat zFar);
void frontFace(GLenum mode);
void hint(GLenum target, GLenum mode);
void lineWidth(GLfloat width);
void polygonOffset(GLfloat factor, GLfloat units);
void sampleCoverage(GLfloat value, GLboolean invert);
void stencilFunc(GLenum func, GLint ref, GLuint mask);
void stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask);
void stencilMask(GLuint mask);
void stencilMaskSeparate(GLenum face, GLuint mask);
void stencilOp(GLenum fail, GLenum zfail, GLenum zpass);
void stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass);
void finish();
void flush();
void clear(GLbitfield mask);
void clearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
// Only WebGL's capabilities can be enabled; any value can be disabled.
GLCheck enable(RequiredEnum cap);
void disable(GLenum cap);
void scissor(GLint x, GLint y, GLint width, GLint height);
void viewport(GLint x, GLint y, GLint width, GLint height);
// Refused for an index type other than bytes and shorts, without a program or an index
// buffer, when the indices would run past the bound element array buffer, and when a
// vertex they name lies past an enabled attribute's buffer.
GLCheck drawElements(GLenum mode, GLint count, GLenum type, IndexOffset offset);

// What the draw checks read from GL and the cache, each asked for once when first needed
// and kept while the cache's count of vertex-input changes stands still (or until
// forget()): a run of draws checks each one against what the first learnt.
class DrawState {
public:
    void forget() { *this = DrawState(); }
    // Forgets what may have changed since it was learnt.
    void refresh() {
        const uint32_t changes = glStateCache::getVertexInputChanges();
        if (changes == _changes) return;
        forget();
        _changes = changes;
    }
    GLint program() {
        if (!(_known & kProgram)) learnProgram();
        return _program;
    }
    GLint arrayBufferSize();
    GLint elementBufferBinding();
    GLint elementBufferSize();
    // Whether every enabled attribute whose buffer size is known can read the vertices 0 to last.
    bool verticesFit(int64_t last) { return last < vertexLimit(); }
    // How many vertices from 0 drawArrays may read: what every attribute can read, and no
    // more than the bound array buffer holds of the attributes on it packed.
    int64_t arrayVertexLimit() {
        if (!(_known & kReads)) readAttributes();
        return _arrayVertexLimit;
    }

private:
    enum : uint8_t { kProgram = 1, kArraySize = 2, kElementBinding = 4, kElementSize = 8, kReads = 16 };

    int64_t vertexLimit() {
        if (!(_known & kReads)) readAttributes();
        return _vertexLimit;
    }
    void learnProgram();
    void readAttributes();

    uint8_t _known = 0;
    uint32_t _changes = 0;
    int64_t _vertexLimit = 0;
    int64_t _arrayVertexLimit = 0;
    GLint _program = 0;
    GLint _arraySize = 0;
    GLint _elementBinding = 0;
    GLint _elementSize = 0;
};

// The one record the direct draws and the command stream check against.
inline DrawState& drawCheckState() {
    static DrawState state;
    return state;
}

// The checks of the draws, shared with the command stream. A sprite draw from script
// runs the first while the vertex input stands still: it is inline, down to the cache's
// count of changes, and asks for nothing it has not learnt.
inline GLenum drawArraysError(GLint first, GLint count, DrawState& state) {
    if (first < 0) return GL_INVALID_VALUE;
    state.refresh();
    if (state.program() < 1) return GL_INVALID_OPERATION;
    if (count > 0 && int64_t(first) + count > state.arrayVertexLimit()) return GL_INVALID_OPERATION;
    return GL_NO_ERROR;
}
GLenum drawElementsError(GLint count, GLenum type, int64_t offset, DrawState& state);

// Refused without a program, and when the vertices would run past the bound array buffer.
inline GLCheck drawArrays(GLenum mode, GLint first, GLint count) {
    const GLenum error = drawArraysError(first, count, drawCheckState());
    if (error != GL_NO_ERROR) return GLCheck::failed(error);
    gl.DrawArrays(mode, first, count);
    return GLCheck::passed();
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
