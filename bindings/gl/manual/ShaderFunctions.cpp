/*
 * Hands shader and program calls to GL, turning script objects into GL names and strings into C
 * text. They go directly to the dispatch table, except useProgram, which goes through glStateCache
 * so that the cache learns of the change.
 */
#include "bindings/gl/manual/ShaderFunctions.h"

namespace kite {
namespace bindings {
namespace webgl {

void shaderSource(ShaderArg shader, const std::string& source) {
    const GLchar* text = source.c_str();
    // With a null length array GL reads up to the terminating zero, so a zero inside the source
    // ends it early.
    gl.ShaderSource(shader.name(), 1, &text, nullptr);
}

void compileShader(ShaderArg shader) { gl.CompileShader(shader.name()); }
void attachShader(ProgramArg program, ShaderArg shader) { gl.AttachShader(program.name(), shader.name()); }
void detachShader(ProgramArg program, ShaderArg shader) { gl.DetachShader(program.name(), shader.name()); }

void bindAttribLocation(ProgramArg program, GLuint index, const std::string& name) {
    gl.BindAttribLocation(program.name(), index, name.c_str());
}

void linkProgram(ProgramArg program) { gl.LinkProgram(program.name()); }
void validateProgram(ProgramArg program) { gl.ValidateProgram(program.name()); }
void useProgram(ProgramArg program) { glStateCache::useProgram(program.name()); }

int32_t getAttribLocation(ProgramArg program, const std::string& name) {
    return gl.GetAttribLocation(program.name(), name.c_str());
}

se::Value getUniformLocation(ProgramArg program, const std::string& name) {
    se::Value location;
    location.setNull();
    const GLint found = gl.GetUniformLocation(program.name(), name.c_str());
    // GL answers -1 for an unknown name and 0 is a valid location, so the test must include 0.
    if (found >= 0) location.setInt32(found);
    return location;
}

void releaseShaderCompiler() { gl.ReleaseShaderCompiler(); }

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
