/*
 * Works out how many bytes GL reads for uncompressed pixel data, so that an upload can be checked
 * against the length of its buffer. Format and type give the pixel size, and pixelRows turns that
 * into padded rows. An unknown format gives a row size of 0, which Texture2D takes as nothing to
 * check.
 */
#include "renderer/gfx/PixelLayout.h"

#include "renderer/gfx/GLTypeSize.h"

#include <GLES2/gl2ext.h>

namespace kite {
namespace renderer {

namespace {

uint32_t componentsOf(GLenum format) {
    switch (format) {
        case GL_ALPHA:
        case GL_LUMINANCE:
        case GL_RED:
        case GL_RED_INTEGER:
        case GL_DEPTH_COMPONENT:
            return 1;
        case GL_LUMINANCE_ALPHA:
        case GL_RG:
        case GL_RG_INTEGER:
        // With a packed type this 2 only marks the format as known, because bytesPerPixel then
        // ignores the count.
        case GL_DEPTH_STENCIL:
            return 2;
        case GL_RGB:
        case GL_RGB_INTEGER:
            return 3;
        case GL_RGBA:
        case GL_RGBA_INTEGER:
        case GL_BGRA_EXT:
            return 4;
        default:
            return 0;
    }
}

// Packed types hold a whole pixel in one value, whatever the format's component count.
uint32_t bytesOfPackedPixel(GLenum type) {
    switch (type) {
        case GL_UNSIGNED_SHORT_5_6_5:
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
            return 2;
        case GL_UNSIGNED_INT_2_10_10_10_REV:
        case GL_UNSIGNED_INT_10F_11F_11F_REV:
        case GL_UNSIGNED_INT_5_9_9_9_REV:
        case GL_UNSIGNED_INT_24_8:
            return 4;
        case GL_FLOAT_32_UNSIGNED_INT_24_8_REV:
            return 8;
        default:
            return 0;
    }
}

}  // namespace

uint32_t bytesPerPixel(GLenum format, GLenum type) {
    const uint32_t components = componentsOf(format);
    if (components == 0) return 0;
    const uint32_t packed = bytesOfPackedPixel(type);
    // GL_RGBA with GL_UNSIGNED_SHORT_4_4_4_4 ends here with 2 bytes, not 4 components times a type
    // size.
    if (packed != 0) return packed;
    return components * glTypeSize(type);
}

PixelRows pixelRows(GLenum format, GLenum type, uint32_t width, uint32_t height, int32_t unpackAlignment) {
    PixelRows layout;
    layout.rowBytes = static_cast<size_t>(bytesPerPixel(format, type)) * width;
    // An alignment of 0 or less counts as 1, which also keeps the division below from dividing by
    // zero.
    const size_t alignment = unpackAlignment > 0 ? static_cast<size_t>(unpackAlignment) : 1;
    // Rounds up: 3 pixels of 3 bytes make a 9-byte row, and alignment 4 gives (9 + 3) / 4 * 4 =
    // 12.
    layout.strideBytes = (layout.rowBytes + alignment - 1) / alignment * alignment;
    layout.rows = height;
    return layout;
}

}  // namespace renderer
}  // namespace kite
