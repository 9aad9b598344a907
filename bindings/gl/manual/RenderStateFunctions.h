#pragma once

// The `gl` functions of render state and clearing.

#include <GLES3/gl3.h>

#include "bindings/gl/manual/GLConversions.h"
#include "bindings/gl/manual/GLFrame.h"

namespace kite {
namespace bindings {
namespace webgl {

void clear(GLbitfield mask);
void clearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
// Only WebGL's capabilities can be enabled; any value can be disabled.
GLCheck enable(RequiredEnum cap);
void disable(GLenum cap);
void scissor(GLint x, GLint y, GLint width, GLint height);
void viewport(GLint x, GLint y, GLint width, GLint height);
// Refused without a program, and when the vertices would run past the bound array buffer.
GLCheck drawArrays(GLenum mode, GLint first, GLint count);

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
