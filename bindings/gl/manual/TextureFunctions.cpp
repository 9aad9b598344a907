#include "bindings/gl/manual/TextureFunctions.h"

#include <algorithm>

#include "renderer/gfx/PixelLayout.h"

namespace kite {
namespace bindings {
namespace webgl {

namespace {

bool isTextureTarget(GLenum target) { return target == GL_TEXTURE_2D || target == GL_TEXTURE_CUBE_MAP; }

bool isTextureParameter(GLenum pname) { return pname >= GL_TEXTURE_MAG_FILTER && pname <= GL_TEXTURE_WRAP_T; }

// ALPHA, RGB, RGBA, LUMINANCE, LUMINANCE_ALPHA.
bool isUploadFormat(GLenum format) { return format >= GL_ALPHA && format <= GL_LUMINANCE_ALPHA; }

bool isUploadType(GLenum type) {
    return type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1 ||
           type == GL_UNSIGNED_SHORT_5_6_5;
}

bool isPixelStoreName(GLenum pname) {
    return pname == glStateCache::kUnpackFlipYWebGL || pname == glStateCache::kUnpackPremultiplyAlphaWebGL ||
           pname == glStateCache::kUnpackColorspaceConversionWebGL || pname == GL_UNPACK_ALIGNMENT ||
           pname == GL_PACK_ALIGNMENT;
}

bool isAlignment(GLuint alignment) { return alignment == 1 || alignment == 2 || alignment == 4 || alignment == 8; }

// The bytes GL walks for width x height pixels with rows padded to the alignment, in
// 64-bit arithmetic so that no size wraps into a small one.
size_t bytesGLWalks(GLenum format, GLenum type, GLsizei width, GLsizei height, GLint alignment) {
    return renderer::pixelRows(format, type, static_cast<uint32_t>(std::max(width, 0)),
                               static_cast<uint32_t>(std::max(height, 0)), alignment)
        .byteLength();
}

// The checks both uploads share, in order; the alignment this upload will use on success.
GLCheck checkUpload(GLenum format, GLenum type, GLsizei width, GLuint alignment, GLint* unpackAlignment) {
    if (!isUploadFormat(format)) return GLCheck::failed(GL_INVALID_ENUM);
    if (!isUploadType(type)) return GLCheck::failed(GL_INVALID_ENUM);
    // GL would keep its previous alignment for any other value, and read rows the size
    // check did not count.
    if (alignment != 0 && !isAlignment(alignment)) return GLCheck::failed(GL_INVALID_VALUE);
    *unpackAlignment = alignment != 0 ? static_cast<GLint>(alignment) : unpackAlignmentForWidth(width, format, type);
    return GLCheck::passed();
}

// The pixels of an upload that passed its other checks: refused when shorter than GL
// reads; otherwise the alignment is set and the flip and premultiply steps run over them.
GLCheck readyPixels(GLData& pixels, GLenum format, GLenum type, GLsizei width, GLsizei height, GLint alignment) {
    if (pixels.given && static_cast<size_t>(pixels.byteLength) < bytesGLWalks(format, type, width, height, alignment)) {
        return GLCheck::failed(GL_INVALID_OPERATION);
    }
    glStateCache::pixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glStateCache::flipPixelsY(format, type, width, height, pixels.data, static_cast<size_t>(pixels.byteLength));
    return GLCheck::passed();
}

// The checks of both uploads in order (the upload's own check as a code, after the
// format and type), then the pixels made ready.
GLCheck readyUpload(GLData& pixels, GLenum format, GLenum type, GLsizei width, GLsizei height, GLuint alignment,
                    GLenum ownCheck) {
    GLint unpackAlignment = 1;
    const GLCheck upload = checkUpload(format, type, width, alignment, &unpackAlignment);
    if (!upload.ok()) return upload;
    if (ownCheck != GL_NO_ERROR) return GLCheck::failed(ownCheck);
    return readyPixels(pixels, format, type, width, height, unpackAlignment);
}

}  // namespace

GLint unpackAlignmentForWidth(GLsizei width, GLenum format, GLenum type) {
    const uint64_t row = static_cast<uint64_t>(std::max(width, 0)) * renderer::bytesPerPixel(format, type);
    if (row % 8 == 0) return 8;
    if (row % 4 == 0) return 4;
    if (row % 2 == 0) return 2;
    return 1;
}

void activeTexture(GLenum unit) { glStateCache::activeTexture(unit); }

GLCheck bindTexture(GLenum target, TextureArg texture) {
    if (!isTextureTarget(target)) return GLCheck::failed(GL_INVALID_ENUM);
    glStateCache::bindTexture(target, texture.name());
    return GLCheck::passed();
}

GLCheck texParameterf(GLenum target, GLenum pname, GLfloat param) {
    if (!isTextureTarget(target) || !isTextureParameter(pname)) return GLCheck::failed(GL_INVALID_ENUM);
    gl.TexParameterf(target, pname, param);
    return GLCheck::passed();
}

GLCheck texParameteri(GLenum target, GLenum pname, GLint param) {
    if (!isTextureTarget(target) || !isTextureParameter(pname)) return GLCheck::failed(GL_INVALID_ENUM);
    gl.TexParameteri(target, pname, param);
    return GLCheck::passed();
}

void generateMipmap(GLenum target) { gl.GenerateMipmap(target); }

GLCheck pixelStorei(RequiredEnum pname, GLint param) {
    if (!isPixelStoreName(pname.value)) return GLCheck::failed(GL_INVALID_ENUM);
    glStateCache::pixelStorei(pname.value, param);
    return GLCheck::passed();
}

GLCheck texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                   GLenum format, GLenum type, GLData pixels, GLuint alignment) {
    const GLenum formatCheck = static_cast<GLenum>(internalFormat) != format ? GL_INVALID_OPERATION : GL_NO_ERROR;
    const GLCheck ready = readyUpload(pixels, format, type, width, height, alignment, formatCheck);
    if (!ready.ok()) return ready;
    gl.TexImage2D(target, level, internalFormat, width, height, border, format, type, pixels.data);
    return GLCheck::passed();
}

GLCheck texSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset, GLsizei width, GLsizei height,
                      GLenum format, GLenum type, GLData pixels, GLuint alignment) {
    // GL would read the sub-image from a null pointer.
    const GLenum dataCheck = pixels.given ? GL_NO_ERROR : GL_INVALID_VALUE;
    const GLCheck ready = readyUpload(pixels, format, type, width, height, alignment, dataCheck);
    if (!ready.ok()) return ready;
    gl.TexSubImage2D(target, level, xOffset, yOffset, width, height, format, type, pixels.data);
    return GLCheck::passed();
}

void compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                          GLint border, GLData data) {
    gl.CompressedTexImage2D(target, level, internalFormat, width, height, border, data.byteLength, data.data);
}

GLCheck compressedTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset, GLsizei width,
                                GLsizei height, GLenum format, GLint imageSize, GLData data) {
    // GL reads imageSize bytes: never more than the data holds.
    if (imageSize < 0 || imageSize > data.byteLength) return GLCheck::failed(GL_INVALID_VALUE);
    gl.CompressedTexSubImage2D(target, level, xOffset, yOffset, width, height, format, imageSize, data.data);
    return GLCheck::passed();
}

GLCheck copyTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
                       GLsizei height, GLint border) {
    if (!isUploadFormat(internalFormat)) return GLCheck::failed(GL_INVALID_ENUM);
    gl.CopyTexImage2D(target, level, internalFormat, x, y, width, height, border);
    return GLCheck::passed();
}

void copyTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset, GLint x, GLint y, GLsizei width,
                       GLsizei height) {
    gl.CopyTexSubImage2D(target, level, xOffset, yOffset, x, y, width, height);
}

GLCheck readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLData pixels) {
    if (format < GL_ALPHA || format > GL_RGBA) return GLCheck::failed(GL_INVALID_ENUM);
    // GL writes width x height pixels, rows padded to the pack alignment: the view must
    // hold them all, and there must be a view.
    if (!pixels.given) return GLCheck::failed(GL_INVALID_VALUE);
    if (renderer::bytesPerPixel(format, type) == 0) return GLCheck::failed(GL_INVALID_ENUM);
    GLint packAlignment = 4;
    gl.GetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    if (static_cast<size_t>(pixels.byteLength) < bytesGLWalks(format, type, width, height, packAlignment)) {
        return GLCheck::failed(GL_INVALID_OPERATION);
    }
    gl.ReadPixels(x, y, width, height, format, type, pixels.data);
    return GLCheck::passed();
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
