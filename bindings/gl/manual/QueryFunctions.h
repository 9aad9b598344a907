#pragma once

// The `gl` functions that read state back and turn GL's answer into the value WebGL
// gives for it: numbers, booleans, strings, typed arrays, WebGL objects or null.

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

#include "bindings/gl/manual/GLConversions.h"
#include "bindings/gl/manual/GLFrame.h"
#include "bindings/gl/manual/WebGLObject.h"
#include "scripting/jswrapper/Value.h"

namespace se {
class Object;
}

namespace kite {
namespace bindings {

namespace webgl {

// A WebGL-object argument that may not be undefined or null.
template <WebGLKind K>
struct RequiredWebGLArg : WebGLArg<K> {};
using RequiredProgramArg = RequiredWebGLArg<WebGLKind::Program>;
using RequiredShaderArg = RequiredWebGLArg<WebGLKind::Shader>;

// A number that may not be undefined or null.
struct RequiredLocation {
    GLuint value = 0;
};

}  // namespace webgl

template <webgl::WebGLKind K>
struct StdArg<webgl::RequiredWebGLArg<K>> {
    static bool from(const se::Value& v, webgl::RequiredWebGLArg<K>* out) {
        return !v.isNullOrUndefined() && webgl::webGLArgFrom<K>(v, out);
    }
};
template <>
struct StdArg<webgl::RequiredLocation> {
    static bool from(const se::Value& v, webgl::RequiredLocation* out) {
        return !v.isNullOrUndefined() && seval_to_uint32(v, &out->value);
    }
};

namespace webgl {

// A text result, null from the moment the count is right.
struct TextUnlessSet {
    static void preset(se::Value* out) { out->setNull(); }
    static bool to(const std::string& text, se::Value* out) {
        out->setString(text);
        return true;
    }
};

se::Value getShaderParameter(RequiredShaderArg shader, GLenum pname);
se::Value getProgramParameter(RequiredProgramArg program, GLenum pname);
std::string getProgramInfoLog(ProgramArg program);
std::string getShaderInfoLog(ShaderArg shader);
std::string getShaderSource(ShaderArg shader);
Checked<se::Value> getActiveAttrib(ProgramArg program, GLint index);
Checked<se::Value> getActiveUniform(ProgramArg program, GLint index);
Checked<se::Value> getAttachedShaders(ProgramArg program);
se::Value getSupportedExtensions();
Checked<se::Value> getFramebufferAttachmentParameter(GLenum target, GLenum attachment, GLenum pname);
Checked<se::Value> getUniform(RequiredProgramArg program, RequiredLocation location);
se::Value getBufferParameter(GLenum target, GLint pname);
se::Value getRenderbufferParameter(GLenum target, GLint pname);
bool isEnabled(GLenum cap);

// The names of the GL extension string as script sees them, then those the device's
// capabilities add. Separators may be spaces or commas, doubled or trailing.
void appendExtensionNames(const char* glExtensions, se::Object* list);

// getTexParameter: its count and conversion failures name it in their text.
void defineTexParameterQuery(se::Object* gl);

// getParameter and getShaderPrecisionFormat take extra arguments and have messages of
// their own: defined apart from the table, one after the other.
void defineParameterQueries(se::Object* gl);

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
