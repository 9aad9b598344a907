#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kite {
namespace renderer {

// The process-wide record of the GL state that the device, the buffers, the textures
// and the script `gl` bindings share: bound buffers, texture units, vertex-attribute
// pointers and the WebGL unpack flags. Every one of them makes these calls through here,
// so a call that goes around the cache for a cached binding makes the cache stale.
// Main thread only.
namespace glStateCache {

constexpr uint32_t kMaxTextureUnits = 32;
constexpr uint32_t kMaxVertexAttributes = 16;
// The WebGL unpack flags, which OpenGL ES lacks and the cache emulates.
constexpr GLenum kUnpackFlipYWebGL = 37440;
constexpr GLenum kUnpackPremultiplyAlphaWebGL = 37441;
constexpr GLenum kUnpackColorspaceConversionWebGL = 37443;

struct VertexAttributeRecord {
    uint32_t index = 0;
    uint32_t buffer = 0;  // the array buffer bound when the pointer was set
    int32_t size = 0;
    uint32_t type = GL_UNSIGNED_BYTE;
    bool normalized = false;
    int32_t stride = 0;
    uint64_t pointer = 0;  // byte offset into the buffer
};

struct TextureUnitRecord {
    uint32_t target = GL_TEXTURE_2D;
    uint32_t name = 0;
};

// Forgets the program in use, the buffer bindings, the attribute records and enables, the unpack alignment,
// both unpack flags and the render state; the texture units are kept.
void reset();

// The device and script both switch programs here, so neither draws with the other's.
void useProgram(GLuint program);
// -1 while nothing is known.
int64_t getCurrentProgram();

void activeTexture(GLenum unit);
void bindTexture(GLenum target, GLuint name);
// The record of unit 0 to 31.
const TextureUnitRecord& getBoundTexture(uint32_t unitIndex);
// 0 to 31.
uint32_t getActiveTextureUnit();
// GL unbinds a deleted texture from every unit, and so does the cache.
void deleteTextures(GLsizei count, const GLuint* names);

void bindFramebuffer(GLenum target, GLuint name);
// Array and element-array binds are dropped when the buffer is already bound.
void bindBuffer(GLenum target, GLuint name);
void deleteBuffers(GLsizei count, const GLuint* names);
// Whether an element array upload leaves a copy of its indices in the cache. Script's draws
// check the vertices their indices reach against that copy, and refuse a buffer without
// one; the renderer's own index buffers, which it draws from itself, keep none, so their
// uploads each frame are not copied twice.
enum class IndexCopy { KEPT, NONE };
// Every upload goes through here, so the cache knows each buffer's size and, as copy says,
// what element array buffers hold. target is the binding the data goes to; a target whose
// bound buffer the cache does not know leaves no record.
void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage, IndexCopy copy);
void bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data, IndexCopy copy);
// The size of the buffer's store in bytes, -1 while unknown.
int64_t getBufferSize(GLuint name);
// The bytes an element array buffer holds, null while unknown: for another buffer, or one
// whose last upload kept no copy.
const std::vector<uint8_t>* getElementBytes(GLuint name);
// -1 while nothing is known.
int32_t getBoundArrayBuffer();
int32_t getBoundElementArrayBuffer();

// Indices above 15 are ignored.
void enableVertexAttribArray(GLuint index);
void disableVertexAttribArray(GLuint index);
void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                         uint64_t pointer);
// Null unless the attribute is enabled through the cache.
const VertexAttributeRecord* getEnabledVertexAttribPointer(GLuint index);
// Bytes per vertex of the enabled attributes that read from the bound array buffer.
uint32_t getBoundVertexStride();
// Counts the changes of what a draw reads (and resets): the program in use, the buffer
// bindings, buffer stores, and the attribute enables and pointers. While it stands
// still, what a draw check learnt of them holds.
namespace detail {
// The count itself: every draw from script reads it, so the read is inline.
extern uint32_t vertexInputChanges;
}  // namespace detail
inline uint32_t getVertexInputChanges() { return detail::vertexInputChanges; }

// The render state the device and script share: the capabilities blend, cull face,
// depth, stencil, scissor and polygon offset fill, and the blend, depth, cull and
// stencil settings. A call that asks for what GL already has is dropped; a value the
// cache does not know as valid reaches GL (which raises its error) and makes the cache
// forget that setting, so the next call for it is sent whatever it asks.
void enable(GLenum cap);
void disable(GLenum cap);
// 1 on, 0 off, -1 while unknown (or a capability the cache does not keep).
int32_t isEnabled(GLenum cap);
void blendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void blendFunc(GLenum src, GLenum dst);
void blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
void blendEquation(GLenum mode);
void blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha);
void depthFunc(GLenum func);
void depthMask(GLboolean flag);
// -1 while unknown.
int32_t getDepthFunc();
int32_t getDepthMask();
void cullFace(GLenum mode);
void stencilFunc(GLenum func, GLint ref, GLuint mask);
void stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask);
void stencilMask(GLuint mask);
void stencilMaskSeparate(GLenum face, GLuint mask);
void stencilOp(GLenum fail, GLenum zfail, GLenum zpass);
void stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass);
// Counts the render-state calls that reached GL (and resets): while it stands still,
// GL holds the render state its last reader left.
uint32_t getRenderStateChanges();

void viewport(GLint x, GLint y, GLsizei width, GLsizei height);
void scissor(GLint x, GLint y, GLsizei width, GLsizei height);

void pixelStorei(GLenum pname, GLint value);
bool isUnpackFlipY();
bool isUnpackPremultiplyAlpha();
// The unpack alignment last sent to GL, -1 while unknown.
int32_t getUnpackAlignment();

// Applies the unpack flags to pixels about to be uploaded, in place: flips the rows
// when flip-Y is set and premultiplies colour by alpha when premultiply is set. Rows
// are walked as GL reads them (real bytes per pixel of format and type, padded to the
// unpack alignment). Pixels whose byteLength is shorter than that are left untouched;
// unknown formats are not flipped, and only formats with alpha are premultiplied.
void flipPixelsY(GLenum format, GLenum type, GLsizei width, GLsizei height, void* data, size_t byteLength);

}  // namespace glStateCache
}  // namespace renderer
}  // namespace kite
