#pragma once

// The `gl` functions of texture units, textures, their images and pixel transfer. Units,
// bindings and unpack settings go through the GL state cache the renderer shares; the
// WebGL unpack flip and premultiply settings live only there.

#include <GLES3/gl3.h>

#include <cstdint>

#include "bindings/gl/manual/GLConversions.h"
#include "bindings/gl/manual/GLFrame.h"
#include "bindings/gl/manual/WebGLObject.h"

namespace kite {
namespace bindings {
namespace webgl {

void activeTexture(GLenum unit);
GLCheck bindTexture(GLenum target, TextureArg texture);
GLCheck texParameterf(GLenum target, GLenum pname, GLfloat param);
GLCheck texParameteri(GLenum target, GLenum pname, GLint param);
void generateMipmap(GLenum target);
GLCheck pixelStorei(RequiredEnum pname, GLint param);

// The tenth argument is the unpack alignment of this upload, 0 for the largest that
// divides the row. Flip and premultiply rewrite the script's pixels in place.
GLCheck texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                   GLenum format, GLenum type, GLData pixels, GLuint alignment);
GLCheck texSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset, GLsizei width, GLsizei height,
                      GLenum format, GLenum type, GLData pixels, GLuint alignment);
void compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                          GLint border, GLData data);
GLCheck compressedTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset, GLsizei width,
                                GLsizei height, GLenum format, GLint imageSize, GLData data);
GLCheck copyTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
                       GLsizei height, GLint border);
void copyTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset, GLint x, GLint y, GLsizei width,
                       GLsizei height);
GLCheck readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLData pixels);

// The largest of 8, 4, 2 and 1 that divides width x bytes per pixel.
GLint unpackAlignmentForWidth(GLsizei width, GLenum format, GLenum type);

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
