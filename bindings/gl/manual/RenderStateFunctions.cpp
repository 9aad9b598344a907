/*
 * Carries out WebGL's render state, clearing and indexed draw calls. Most functions hand their
 * values on, either to glStateCache or straight to gl, and those returning GLCheck first test
 * their arguments and stop with a GL error code before anything reaches the driver. Draws are
 * tested against a DrawState, which learns the program, buffer sizes and vertex limits when first
 * asked and marks each as learnt with a bit in _known. drawElements goes through
 * drawElementsError, which refreshes that record, checks the index range and then compares the
 * largest index with the vertex limit worked out by readAttributes.
 */
#include "bindings/gl/manual/RenderStateFunctions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "renderer/gfx/GLTypeSize.h"

namespace kite {
namespace bindings {
namespace webgl {

namespace {

// Anything outside this list is refused by enable(), including capabilities that OpenGL ES 3
// itself accepts, such as GL_RASTERIZER_DISCARD.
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

// The test is symmetric, so the order of source and destination does not matter. GL_CONSTANT_COLOR
// with GL_ONE_MINUS_CONSTANT_ALPHA mixes the two kinds; GL_CONSTANT_COLOR with
// GL_ONE_MINUS_CONSTANT_COLOR does not.
bool mixesConstantColorAndAlpha(GLenum a, GLenum b) {
    return (isConstantColor(a) && isConstantAlpha(b)) || (isConstantAlpha(a) && isConstantColor(b));
}

GLint queryInteger(GLenum pname) {
    // GL writes nothing when it refuses a query, so the result is then 0, which the draw checks
    // take as no program or no buffer.
    GLint value = 0;
    gl.GetIntegerv(pname, &value);
    return value;
}

GLint boundBufferSize(GLenum target) {
    // Stays 0 when GL refuses the query, for instance with nothing bound to the target.
    GLint size = 0;
    gl.GetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    return size;
}

}  // namespace

void blendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    glStateCache::blendColor(red, green, blue, alpha);
}

GLCheck blendEquation(GLenum mode) {
    if (!isBlendEquation(mode)) return GLCheck::failed(GL_INVALID_ENUM);
    glStateCache::blendEquation(mode);
    return GLCheck::passed();
}

GLCheck blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha) {
    if (!isBlendEquation(modeRGB) || !isBlendEquation(modeAlpha)) return GLCheck::failed(GL_INVALID_ENUM);
    glStateCache::blendEquationSeparate(modeRGB, modeAlpha);
    return GLCheck::passed();
}

GLCheck blendFunc(GLenum sfactor, GLenum dfactor) {
    if (mixesConstantColorAndAlpha(sfactor, dfactor)) return GLCheck::failed(GL_INVALID_OPERATION);
    glStateCache::blendFunc(sfactor, dfactor);
    return GLCheck::passed();
}

GLCheck blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
    // Only the colour pair is tested; the alpha factors are passed on as given.
    if (mixesConstantColorAndAlpha(srcRGB, dstRGB)) return GLCheck::failed(GL_INVALID_OPERATION);
    glStateCache::blendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
    return GLCheck::passed();
}

void clearDepth(GLfloat depth) { gl.ClearDepthf(depth); }

void clearStencil(GLint s) { gl.ClearStencil(s); }

void colorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    gl.ColorMask(red, green, blue, alpha);
}

void cullFace(GLenum mode) { glStateCache::cullFace(mode); }

void depthFunc(GLenum func) { glStateCache::depthFunc(func); }

void depthMask(GLboolean flag) { glStateCache::depthMask(flag); }

GLCheck depthRange(GLfloat zNear, GLfloat zFar) {
    // Equal values pass; only a reversed range is refused.
    if (zNear > zFar) return GLCheck::failed(GL_INVALID_OPERATION);
    gl.DepthRangef(zNear, zFar);
    return GLCheck::passed();
}

void frontFace(GLenum mode) { gl.FrontFace(mode); }

void hint(GLenum target, GLenum mode) { gl.Hint(target, mode); }

void lineWidth(GLfloat width) { gl.LineWidth(width); }

void polygonOffset(GLfloat factor, GLfloat units) { gl.PolygonOffset(factor, units); }

void sampleCoverage(GLfloat value, GLboolean invert) { gl.SampleCoverage(value, invert); }

void stencilFunc(GLenum func, GLint ref, GLuint mask) { glStateCache::stencilFunc(func, ref, mask); }

void stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    glStateCache::stencilFuncSeparate(face, func, ref, mask);
}

void stencilMask(GLuint mask) { glStateCache::stencilMask(mask); }

void stencilMaskSeparate(GLenum face, GLuint mask) { glStateCache::stencilMaskSeparate(face, mask); }

void stencilOp(GLenum fail, GLenum zfail, GLenum zpass) { glStateCache::stencilOp(fail, zfail, zpass); }

void stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass) {
    glStateCache::stencilOpSeparate(face, fail, zfail, zpass);
}

void finish() { gl.Finish(); }

void flush() { gl.Flush(); }

void clear(GLbitfield mask) { gl.Clear(mask); }

void clearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) { gl.ClearColor(red, green, blue, alpha); }

GLCheck enable(RequiredEnum cap) {
    if (!isCapability(cap.value)) return GLCheck::failed(GL_INVALID_ENUM);
    glStateCache::enable(cap.value);
    return GLCheck::passed();
}

void disable(GLenum cap) { glStateCache::disable(cap); }

void scissor(GLint x, GLint y, GLint width, GLint height) { glStateCache::scissor(x, y, width, height); }

void viewport(GLint x, GLint y, GLint width, GLint height) { glStateCache::viewport(x, y, width, height); }

// The cache answers what it knows; GL is asked only for what it does not.
// The program is GL's own answer: the cache records a switch GL may have refused (an
// unlinked program).
void DrawState::learnProgram() {
    _program = queryInteger(GL_CURRENT_PROGRAM);
    // The bit is set even when the answer was 0, so having no program is remembered too, until the
    // record is forgotten.
    _known |= kProgram;
}

GLint DrawState::arrayBufferSize() {
    if (_known & kArraySize) return _arraySize;
    const int32_t bound = glStateCache::getBoundArrayBuffer();
    // A negative value means not known, for the binding as for the size; either one leads to the
    // query of GL below.
    const int64_t cached = bound >= 0 ? glStateCache::getBufferSize(GLuint(bound)) : -1;
    _arraySize = cached >= 0 ? GLint(cached) : boundBufferSize(GL_ARRAY_BUFFER);
    _known |= kArraySize;
    return _arraySize;
}

GLint DrawState::elementBufferBinding() {
    if (_known & kElementBinding) return _elementBinding;
    const int32_t cached = glStateCache::getBoundElementArrayBuffer();
    // A cached 0 is a real answer, nothing bound, and is kept; only a negative one makes GL be
    // asked.
    _elementBinding = cached >= 0 ? cached : queryInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    _known |= kElementBinding;
    return _elementBinding;
}

GLint DrawState::elementBufferSize() {
    if (_known & kElementSize) return _elementSize;
    const GLint binding = elementBufferBinding();
    // Without a binding there is no buffer to look up in the cache, so the size comes from GL's
    // query of the target.
    const int64_t cached = binding > 0 ? glStateCache::getBufferSize(GLuint(binding)) : -1;
    _elementSize = cached >= 0 ? GLint(cached) : boundBufferSize(GL_ELEMENT_ARRAY_BUFFER);
    _known |= kElementSize;
    return _elementSize;
}

// Every enabled attribute reads its own size at its offset plus stride per vertex from
// the buffer it was pointed at, so the packed sum of sizes alone would let a strided or
// offset attribute read past the end. A buffer whose size is not known is not checked.
// The limits are vertex counts, so a draw's check is one comparison.
void DrawState::readAttributes() {
    const int32_t arrayBuffer = glStateCache::getBoundArrayBuffer();
    const int64_t packedStride = glStateCache::getBoundVertexStride();
    // With no enabled attribute of known size this stays as it is, and the attributes set no
    // limit.
    int64_t limit = INT64_MAX;
    for (GLuint index = 0; index < glStateCache::kMaxVertexAttributes; ++index) {
        const auto* record = glStateCache::getEnabledVertexAttribPointer(index);
        if (record == nullptr) continue;
        // The bound array buffer can have its size asked of GL when the cache lacks it; for any
        // other buffer only the cache can answer.
        const int64_t size =
            int64_t(record->buffer) == arrayBuffer ? arrayBufferSize() : glStateCache::getBufferSize(record->buffer);
        if (size < 0) continue;
        const int64_t elementBytes = int64_t(record->size) * renderer::glTypeSize(record->type);
        // A stride of 0 means tightly packed in GL, so the step is the element's own size.
        const int64_t stride = record->stride != 0 ? record->stride : elementBytes;
        const int64_t end = int64_t(record->pointer) + elementBytes;  // the bytes vertex 0 reads up to
        // With size 100, three floats (12 bytes), offset 8 and stride 20, end is 20 and (100 - 20)
        // / 20 + 1 gives 5: vertex 4 ends exactly at byte 100. The size < end case must come
        // first, because a small negative difference divides to 0 and would still count one
        // vertex. A stride that is not positive cannot be divided by and sets no limit.
        const int64_t fits = size < end ? 0 : stride > 0 ? (size - end) / stride + 1 : INT64_MAX;
        limit = std::min(limit, fits);
    }
    _vertexLimit = limit;
    // Only drawArrays uses this tighter limit; indexed draws use _vertexLimit. The division drops
    // an incomplete last vertex: 110 bytes at a packed stride of 20 hold 5.
    _arrayVertexLimit = packedStride > 0 ? std::min(limit, arrayBufferSize() / packedStride) : limit;
    _known |= kReads;
}

namespace {

// The largest of count indices from offset in the bound element buffer, -1 when the
// cache holds no copy of it.
int64_t largestIndex(GLint binding, GLint count, GLenum type, int64_t offset) {
    const std::vector<uint8_t>* bytes = binding > 0 ? glStateCache::getElementBytes(GLuint(binding)) : nullptr;
    if (bytes == nullptr) return -1;
    const uint8_t* at = bytes->data() + offset;
    uint32_t largest = 0;
    if (type == GL_UNSIGNED_BYTE) {
        for (GLint i = 0; i < count; ++i) largest = std::max<uint32_t>(largest, at[i]);
        return largest;
    }
    for (GLint i = 0; i < count; ++i) {
        uint16_t index;
        // Copied out because the storage is an array of bytes, which may not be read through a
        // uint16_t pointer.
        std::memcpy(&index, at + 2 * i, sizeof index);
        largest = std::max<uint32_t>(largest, index);
    }
    return largest;
}

}  // namespace

// Argument errors are settled before the state is looked at, so a bad type or a negative count
// costs no query. The order also decides which error is reported when several apply.
GLenum drawElementsError(GLint count, GLenum type, int64_t offset, DrawState& state) {
    if (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT) return GL_INVALID_ENUM;
    const int64_t indexSize = type == GL_UNSIGNED_BYTE ? 1 : 2;
    if (count < 0 || offset < 0) return GL_INVALID_VALUE;
    if (offset % indexSize != 0) return GL_INVALID_OPERATION;
    // Must come before the first read of state, or the checks below could use a program, binding
    // or limits learnt before the vertex input changed.
    state.refresh();
    if (state.program() < 1) return GL_INVALID_OPERATION;
    if (state.elementBufferBinding() < 1) return GL_INVALID_OPERATION;
    const int64_t bufferSize = state.elementBufferSize();
    // An empty draw still needs a program and an index buffer, but has no indices to check.
    if (count == 0) return GL_NO_ERROR;
    const int64_t left = bufferSize - offset;
    // With 12 bytes, offset 4 and 16-bit indices, 8 bytes are left, room for 4 indices, so a count
    // of 5 is refused.
    if (left <= 0 || left / indexSize < count) return GL_INVALID_OPERATION;
    // Without a copy of the indices nothing says which vertices they reach: indices uploaded
    // through the array target, or a buffer the renderer fills for its own draws.
    const int64_t largest = largestIndex(state.elementBufferBinding(), count, type, offset);
    // The limit is a count and the index starts from 0: a limit of 5 admits a largest index of 4
    // and refuses 5.
    if (largest < 0 || !state.verticesFit(largest)) return GL_INVALID_OPERATION;
    return GL_NO_ERROR;
}


GLCheck drawElements(GLenum mode, GLint count, GLenum type, IndexOffset offset) {
    const GLenum error = drawElementsError(count, type, offset.value, drawCheckState());
    if (error != GL_NO_ERROR) return GLCheck::failed(error);
    // With an element buffer bound, GL takes this pointer as a byte offset into it. A draw that
    // passed the check has one bound, so the number is not used as a memory address.
    gl.DrawElements(mode, count, type, reinterpret_cast<const void*>(static_cast<intptr_t>(offset.value)));
    return GLCheck::passed();
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
