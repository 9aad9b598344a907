#pragma once

#include <GLES3/gl3.h>

#include <cstdint>

namespace kite {
namespace renderer {

// Element types of stored uniform values.
constexpr uint8_t kUniformElementFloat = 0;
constexpr uint8_t kUniformElementInt = 1;

// Sends `count` elements (array entries) of a uniform to GL.
using UniformSetter = void (*)(GLint location, GLsizei count, const void* data, uint8_t elementType);

struct UniformSetterInfo {
    UniformSetter setter = nullptr;
    // Bytes one element reads from the data; single-value setters read only one.
    uint32_t elementBytes = 0;
    bool singleValue = false;
};

// The setter of a uniform of a GL type, for single values or for arrays. Null setter
// for types no OpenGL ES 3 uniform can have.
UniformSetterInfo findUniformSetter(GLenum type, bool isArray);

}  // namespace renderer
}  // namespace kite
