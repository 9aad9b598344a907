#pragma once

// The `gl` functions that switch vertex attribute arrays and point them at the bound
// array buffer, through the GL state cache whose records the draw checks read.

#include <GLES3/gl3.h>

#include <cstdint>

#include "bindings/gl/manual/GLConversions.h"
#include "bindings/gl/manual/GLFrame.h"
#include "renderer/gfx/GLDispatch.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {
namespace webgl {

// An index past the attributes the cache keeps is refused with GL_INVALID_VALUE.
GLCheck enableVertexAttribArray(GLuint index);
GLCheck disableVertexAttribArray(GLuint index);
// vertexAttrib1f .. 4f: the index and N values.
template <auto Setter, typename... V>
void vertexAttribValues(GLuint index, V... values) {
    (renderer::gl.*Setter)(index, values...);
}

// vertexAttrib1fv .. 4fv: GL reads N values from the start of the array, so an array of
// fewer is refused rather than read past.
template <auto Setter, uint32_t N>
GLCheck vertexAttribVector(GLuint index, const NumberArrayArg<float>& values) {
    if (values.count < N) return GLCheck::failed(GL_INVALID_VALUE);
    (renderer::gl.*Setter)(index, values.data);
    return GLCheck::passed();
}

// A Float32Array, a WebGLBuffer (or null), a boolean or a number, by pname.
se::Value getVertexAttrib(GLuint index, GLenum pname);
// A number for the attribute pointer's offset; undefined for any other pname.
se::Value getVertexAttribOffset(GLuint index, GLenum pname);

GLCheck vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLint stride, GLint offset);

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
