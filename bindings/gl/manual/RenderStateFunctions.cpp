#include "bindings/gl/manual/RenderStateFunctions.h"

#include <algorithm>

#include "renderer/gfx/GLTypeSize.h"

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

bool isBlendEquation(GLenum mode) {
    return mode == GL_FUNC_ADD || mode == GL_FUNC_SUBTRACT || mode == GL_FUNC_REVERSE_SUBTRACT;
}

bool isConstantColor(GLenum factor) { return factor == GL_CONSTANT_COLOR || factor == GL_ONE_MINUS_CONSTANT_COLOR; }
bool isConstantAlpha(GLenum factor) { return factor == GL_CONSTANT_ALPHA || factor == GL_ONE_MINUS_CONSTANT_ALPHA; }

bool mixesConstantColorAndAlpha(GLenum a, GLenum b) {
    return (isConstantColor(a) && isConstantAlpha(b)) || (isConstantAlpha(a) && isConstantColor(b));
}

GLint queryInteger(GLenum pname) {
    GLint value = 0;
    gl.GetIntegerv(pname, &value);
    return value;
}

GLint boundBufferSize(GLenum target) {
    GLint size = 0;
    gl.GetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    return size;
}

}  // namespace

void blendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) { gl.BlendColor(red, green, blue, alpha); }

GLCheck blendEquation(GLenum mode) {
    if (!isBlendEquation(mode)) return GLCheck::failed(GL_INVALID_ENUM);
    gl.BlendEquation(mode);
    return GLCheck::passed();
}

GLCheck blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha) {
    if (!isBlendEquation(modeRGB) || !isBlendEquation(modeAlpha)) return GLCheck::failed(GL_INVALID_ENUM);
    gl.BlendEquationSeparate(modeRGB, modeAlpha);
    return GLCheck::passed();
}

GLCheck blendFunc(GLenum sfactor, GLenum dfactor) {
    if (mixesConstantColorAndAlpha(sfactor, dfactor)) return GLCheck::failed(GL_INVALID_OPERATION);
    gl.BlendFunc(sfactor, dfactor);
    return GLCheck::passed();
}

GLCheck blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
    if (mixesConstantColorAndAlpha(srcRGB, dstRGB)) return GLCheck::failed(GL_INVALID_OPERATION);
    gl.BlendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
    return GLCheck::passed();
}

void clearDepth(GLfloat depth) { gl.ClearDepthf(depth); }

void clearStencil(GLint s) { gl.ClearStencil(s); }

void colorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    gl.ColorMask(red, green, blue, alpha);
}

void cullFace(GLenum mode) { gl.CullFace(mode); }

void depthFunc(GLenum func) { gl.DepthFunc(func); }

void depthMask(GLboolean flag) { gl.DepthMask(flag); }

GLCheck depthRange(GLfloat zNear, GLfloat zFar) {
    if (zNear > zFar) return GLCheck::failed(GL_INVALID_OPERATION);
    gl.DepthRangef(zNear, zFar);
    return GLCheck::passed();
}

void frontFace(GLenum mode) { gl.FrontFace(mode); }

void hint(GLenum target, GLenum mode) { gl.Hint(target, mode); }

void lineWidth(GLfloat width) { gl.LineWidth(width); }

void polygonOffset(GLfloat factor, GLfloat units) { gl.PolygonOffset(factor, units); }

void sampleCoverage(GLfloat value, GLboolean invert) { gl.SampleCoverage(value, invert); }

void stencilFunc(GLenum func, GLint ref, GLuint mask) { gl.StencilFunc(func, ref, mask); }

void stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    gl.StencilFuncSeparate(face, func, ref, mask);
}

void stencilMask(GLuint mask) { gl.StencilMask(mask); }

void stencilMaskSeparate(GLenum face, GLuint mask) { gl.StencilMaskSeparate(face, mask); }

void stencilOp(GLenum fail, GLenum zfail, GLenum zpass) { gl.StencilOp(fail, zfail, zpass); }

void stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass) {
    gl.StencilOpSeparate(face, fail, zfail, zpass);
}

void finish() { gl.Finish(); }

void flush() { gl.Flush(); }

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

GLint DrawState::program() {
    if (!(_known & kProgram)) _program = queryInteger(GL_CURRENT_PROGRAM);
    _known |= kProgram;
    return _program;
}

GLint DrawState::arrayBufferSize() {
    if (!(_known & kArraySize)) _arraySize = boundBufferSize(GL_ARRAY_BUFFER);
    _known |= kArraySize;
    return _arraySize;
}

GLint DrawState::elementBufferBinding() {
    if (!(_known & kElementBinding)) _elementBinding = queryInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    _known |= kElementBinding;
    return _elementBinding;
}

GLint DrawState::elementBufferSize() {
    if (!(_known & kElementSize)) _elementSize = boundBufferSize(GL_ELEMENT_ARRAY_BUFFER);
    _known |= kElementSize;
    return _elementSize;
}

// Every enabled attribute on the bound array buffer reads its own size at its offset
// plus stride per vertex, so the packed sum of sizes alone would let a strided or
// offset attribute read past the end.
void DrawState::readAttributes() {
    const int32_t arrayBuffer = glStateCache::getBoundArrayBuffer();
    _packedStride = glStateCache::getBoundVertexStride();
    _readCount = 0;
    for (GLuint index = 0; index < glStateCache::kMaxVertexAttributes; ++index) {
        const auto* record = glStateCache::getEnabledVertexAttribPointer(index);
        if (record == nullptr || int64_t(record->buffer) != arrayBuffer) continue;
        const int64_t elementBytes = int64_t(record->size) * renderer::glTypeSize(record->type);
        const int64_t stride = record->stride != 0 ? record->stride : elementBytes;
        _reads[_readCount++] = {int64_t(record->pointer) + elementBytes, stride};
    }
    _known |= kReads;
}

int64_t DrawState::vertexBytesUpTo(int64_t last) {
    if (!(_known & kReads)) readAttributes();
    int64_t needed = 0;
    for (uint8_t i = 0; i < _readCount; ++i) needed = std::max(needed, _reads[i].base + _reads[i].stride * last);
    return needed;
}

GLenum drawArraysError(GLint first, GLint count, DrawState& state) {
    if (first < 0) return GL_INVALID_VALUE;
    if (state.program() < 1) return GL_INVALID_OPERATION;
    const int64_t bufferSize = state.arrayBufferSize();
    state.vertexBytesUpTo(0);
    const int64_t needed = state.packedStride() * (count > 0 ? int64_t(first) + count : int64_t(count));
    if (needed > bufferSize) return GL_INVALID_OPERATION;
    if (count > 0 && state.vertexBytesUpTo(int64_t(first) + count - 1) > bufferSize) return GL_INVALID_OPERATION;
    return GL_NO_ERROR;
}

GLCheck drawArrays(GLenum mode, GLint first, GLint count) {
    DrawState state;
    const GLenum error = drawArraysError(first, count, state);
    if (error != GL_NO_ERROR) return GLCheck::failed(error);
    gl.DrawArrays(mode, first, count);
    return GLCheck::passed();
}

GLenum drawElementsError(GLint count, GLenum type, int64_t offset, DrawState& state) {
    if (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT) return GL_INVALID_ENUM;
    const int64_t indexSize = type == GL_UNSIGNED_BYTE ? 1 : 2;
    if (count < 0 || offset < 0) return GL_INVALID_VALUE;
    if (offset % indexSize != 0) return GL_INVALID_OPERATION;
    if (state.program() < 1) return GL_INVALID_OPERATION;
    if (state.elementBufferBinding() < 1) return GL_INVALID_OPERATION;
    const int64_t bufferSize = state.elementBufferSize();
    if (count == 0) return GL_NO_ERROR;
    const int64_t left = bufferSize - offset;
    if (left <= 0 || left / indexSize < count) return GL_INVALID_OPERATION;
    return GL_NO_ERROR;
}

GLCheck drawElements(GLenum mode, GLint count, GLenum type, IndexOffset offset) {
    DrawState state;
    const GLenum error = drawElementsError(count, type, offset.value, state);
    if (error != GL_NO_ERROR) return GLCheck::failed(error);
    gl.DrawElements(mode, count, type, reinterpret_cast<const void*>(static_cast<intptr_t>(offset.value)));
    return GLCheck::passed();
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
