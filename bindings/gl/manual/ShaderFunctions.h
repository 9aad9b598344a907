#pragma once

// The `gl` functions of shaders, programs and uniforms. None of them checks more than
// its conversions, except the matrix setters; GL reports its own errors.

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "bindings/gl/manual/GLConversions.h"
#include "bindings/gl/manual/GLFrame.h"
#include "bindings/gl/manual/WebGLObject.h"
#include "renderer/gfx/GLDispatch.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {
namespace webgl {

void shaderSource(ShaderArg shader, const std::string& source);
void compileShader(ShaderArg shader);
void attachShader(ProgramArg program, ShaderArg shader);
void detachShader(ProgramArg program, ShaderArg shader);
void bindAttribLocation(ProgramArg program, GLuint index, const std::string& name);
void linkProgram(ProgramArg program);
void validateProgram(ProgramArg program);
void useProgram(ProgramArg program);
int32_t getAttribLocation(ProgramArg program, const std::string& name);
// A number, or null for a name the program has no location of.
se::Value getUniformLocation(ProgramArg program, const std::string& name);
void releaseShaderCompiler();

// uniform1f .. uniform4i: the location and N values.
template <auto Setter, typename... V>
void uniformValues(GLint location, V... values) {
    (renderer::gl.*Setter)(location, values...);
}

// uniform1fv .. uniform4iv: as many whole vectors of N as the array holds.
template <auto Setter, size_t N, typename E>
void uniformVectors(GLint location, const NumberArrayArg<E>& values) {
    (renderer::gl.*Setter)(location, static_cast<GLsizei>(values.count / N), values.data);
}

// uniformMatrix2fv .. 4fv: WebGL has no transposed upload, and only whole matrices.
template <auto Setter, size_t N>
GLCheck uniformMatrices(GLint location, uint16_t transpose, const NumberArrayArg<float>& values) {
    if (transpose != 0) return GLCheck::failed(GL_INVALID_VALUE);
    if (values.count % (N * N) != 0) return GLCheck::failed(GL_INVALID_VALUE);
    (renderer::gl.*Setter)(location, static_cast<GLsizei>(values.count / (N * N)), GL_FALSE, values.data);
    return GLCheck::passed();
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
