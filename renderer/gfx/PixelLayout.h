#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>

namespace kite {
namespace renderer {

// Bytes of one pixel of uncompressed data with the given format and type, packed types
// (GL_UNSIGNED_SHORT_4_4_4_4 and the like) included; 0 for combinations GL does not
// define or that are compressed.
uint32_t bytesPerPixel(GLenum format, GLenum type);

// How GL walks the rows of an upload: each row holds rowBytes of pixels and starts
// strideBytes after the previous one (rows are padded to the unpack alignment).
struct PixelRows {
    size_t rowBytes = 0;
    size_t strideBytes = 0;
    size_t rows = 0;
    // The bytes GL reads: every row but the last is padded.
    size_t byteLength() const { return rows == 0 ? 0 : strideBytes * (rows - 1) + rowBytes; }
};

// A row layout for width x height pixels; rowBytes 0 when the format is unknown.
PixelRows pixelRows(GLenum format, GLenum type, uint32_t width, uint32_t height, int32_t unpackAlignment);

}  // namespace renderer
}  // namespace kite
