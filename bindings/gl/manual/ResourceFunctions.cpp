/*
 * Carries the buffer, renderbuffer and framebuffer calls of script to GL. Buffer uploads and
 * bindings pass through glStateCache, while renderbuffer storage and framebuffer attachments go
 * straight to the dispatch table. Functions that return a GLCheck refuse a bad argument before
 * they reach GL or the cache, so a refused call changes no state; the void ones leave errors to
 * GL. Attachments and status checks act on the framebuffer bound at the time, so bindFramebuffer
 * has to come first.
 */
#include "bindings/gl/manual/ResourceFunctions.h"

#include <GLES2/gl2ext.h>

namespace kite {
namespace bindings {
namespace webgl {

namespace {

// WebGL's combined depth and stencil format, which OpenGL ES names differently.
constexpr GLenum kWebGLDepthStencil = 34041;

bool isBufferTarget(GLenum target) { return target == GL_ARRAY_BUFFER || target == GL_ELEMENT_ARRAY_BUFFER; }

bool isBufferUsage(GLenum usage) {
    return usage == GL_STREAM_DRAW || usage == GL_STATIC_DRAW || usage == GL_DYNAMIC_DRAW;
}

}  // namespace

void bindBuffer(GLenum target, BufferArg buffer) { glStateCache::bindBuffer(target, buffer.name()); }

GLCheck bufferData(GLenum target, BufferSource source, GLenum usage) {
    if (!isBufferTarget(target)) return GLCheck::failed(GL_INVALID_ENUM);
    if (!isBufferUsage(usage)) return GLCheck::failed(GL_INVALID_ENUM);
    // KEPT is passed here and in bufferSubData alike, so a whole upload and a later partial one
    // are handled under the same option.
    glStateCache::bufferData(target, source.size, source.data, usage, glStateCache::IndexCopy::KEPT);
    return GLCheck::passed();
}

void bufferSubData(GLenum target, GLint offset, GLData data) {
    glStateCache::bufferSubData(target, offset, data.byteLength, data.data, glStateCache::IndexCopy::KEPT);
}

void bindRenderbuffer(GLenum target, RenderbufferArg renderbuffer) {
    gl.BindRenderbuffer(target, renderbuffer.name());
}

void renderbufferStorage(GLenum target, GLenum internalFormat, GLint width, GLint height) {
    // Only the value 34041 is swapped, for a sized format that renderbuffer storage accepts. Every
    // other format goes through unchanged and GL judges it.
    if (internalFormat == kWebGLDepthStencil) internalFormat = GL_DEPTH24_STENCIL8_OES;
    gl.RenderbufferStorage(target, internalFormat, width, height);
}

GLCheck bindFramebuffer(GLenum target, FramebufferArg framebuffer) {
    if (target != GL_FRAMEBUFFER) return GLCheck::failed(GL_INVALID_ENUM);
    // The null test is on the object, because script's null must lead to the framebuffer
    // JSB_register_opengl recorded, whose name need not be 0.
    glStateCache::bindFramebuffer(GL_FRAMEBUFFER,
                                  framebuffer.object != nullptr ? framebuffer.name() : defaultFramebuffer);
    return GLCheck::passed();
}

GLCheck framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                RenderbufferArg renderbuffer) {
    if (target != GL_FRAMEBUFFER) return GLCheck::failed(GL_INVALID_ENUM);
    switch (attachment) {
        case GL_COLOR_ATTACHMENT0:
        case GL_DEPTH_ATTACHMENT:
        case GL_STENCIL_ATTACHMENT:
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, renderbufferTarget, renderbuffer.name());
            return GLCheck::passed();
        // OpenGL ES 2 has no combined attachment point, so the one renderbuffer is attached twice,
        // as depth and as stencil.
        case GL_DEPTH_STENCIL_ATTACHMENT:
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, renderbufferTarget, renderbuffer.name());
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, renderbufferTarget,
                                       renderbuffer.name());
            return GLCheck::passed();
        default:
            return GLCheck::failed(GL_INVALID_ENUM);
    }
}

GLCheck framebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, TextureArg texture,
                             GLint level) {
    if (target != GL_FRAMEBUFFER) return GLCheck::failed(GL_INVALID_ENUM);
    // Unlike framebufferRenderbuffer, this refuses the combined depth and stencil point.
    if (attachment != GL_COLOR_ATTACHMENT0 && attachment != GL_DEPTH_ATTACHMENT && attachment != GL_STENCIL_ATTACHMENT) {
        return GLCheck::failed(GL_INVALID_ENUM);
    }
    if (level != 0) return GLCheck::failed(GL_INVALID_VALUE);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, textureTarget, texture.name(), 0);
    return GLCheck::passed();
}

Checked<uint32_t> checkFramebufferStatus(GLenum target) {
    if (target != GL_FRAMEBUFFER) return checkedFailure<uint32_t>(GL_INVALID_ENUM);
    return checkedValue<uint32_t>(gl.CheckFramebufferStatus(GL_FRAMEBUFFER));
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
