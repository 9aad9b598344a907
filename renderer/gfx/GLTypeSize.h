#pragma once

#include <GLES3/gl3.h>

#include <cstdint>

namespace kite {
namespace renderer {

// Bytes of one value of a GL data type: 1 for GL_BYTE and GL_UNSIGNED_BYTE; 2 for GL_SHORT,
// GL_UNSIGNED_SHORT and the half floats; 4 for GL_INT, GL_UNSIGNED_INT and GL_FLOAT; 0 for
// any other type, the packed pixel types included (they size a whole pixel, not a value).
uint32_t glTypeSize(GLenum type);

}  // namespace renderer
}  // namespace kite
