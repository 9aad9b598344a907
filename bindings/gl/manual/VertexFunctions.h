#pragma once

// The `gl` functions that switch vertex attribute arrays and point them at the bound
// array buffer, through the GL state cache whose records the draw checks read.

#include <GLES3/gl3.h>

#include <cstdint>

#include "bindings/gl/manual/GLFrame.h"

namespace kite {
namespace bindings {
namespace webgl {

void enableVertexAttribArray(GLuint index);
void disableVertexAttribArray(GLuint index);
GLCheck vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLint stride, GLint offset);

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
