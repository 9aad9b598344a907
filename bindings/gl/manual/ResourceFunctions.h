#pragma once

// The `gl` functions of buffers, renderbuffers and framebuffers. Buffer and framebuffer
// bindings go through the GL state cache the renderer shares.

#include <GLES3/gl3.h>

#include <cstdint>

#include "bindings/gl/manual/GLConversions.h"
#include "bindings/gl/manual/GLFrame.h"
#include "bindings/gl/manual/WebGLObject.h"

namespace kite {
namespace bindings {
namespace webgl {

void bindBuffer(GLenum target, BufferArg buffer);
GLCheck bufferData(GLenum target, BufferSource source, GLenum usage);
void bufferSubData(GLenum target, GLint offset, GLData data);

void bindRenderbuffer(GLenum target, RenderbufferArg renderbuffer);
void renderbufferStorage(GLenum target, GLenum internalFormat, GLint width, GLint height);

// Null binds the default framebuffer.
GLCheck bindFramebuffer(GLenum target, FramebufferArg framebuffer);
GLCheck framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                RenderbufferArg renderbuffer);
GLCheck framebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, TextureArg texture,
                             GLint level);
Checked<uint32_t> checkFramebufferStatus(GLenum target);

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
