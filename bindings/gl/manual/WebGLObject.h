#pragma once

// GL names as script sees them: every program, shader, buffer, texture, renderbuffer and
// framebuffer made by a `gl` function is a script object of its kind's class carrying a
// WebGLObject. The wrapper deletes its GL object when script collects the object (at the
// end of the frame), unless script deleted it first. A registry per kind maps GL names
// back to their wrappers.

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "bindings/core/StandardConversions.h"
#include "foundation/Ref.h"
#include "scripting/jswrapper/Value.h"

namespace se {
class Class;
}

namespace kite {
namespace bindings {
namespace webgl {

// The type codes of the six kinds; Any is the argument of the isX queries.
enum class WebGLKind : uint8_t { Texture = 0, Buffer = 1, Renderbuffer = 2, Framebuffer = 3, Program = 4, Shader = 5, Any = 255 };
constexpr size_t kWebGLKindCount = 6;

// The framebuffer bound when the `gl` object was registered: "no framebuffer" of script.
extern uint32_t defaultFramebuffer;

class WebGLObject : public Ref {
public:
    // Enters the wrapper in its kind's registry unless the name has an entry already.
    WebGLObject(WebGLKind kind, GLuint name);
    ~WebGLObject() override;
    WebGLObject(const WebGLObject&) = delete;
    WebGLObject& operator=(const WebGLObject&) = delete;

    // 0 once deleted (a framebuffer: defaultFramebuffer).
    GLuint glName;
    const WebGLKind typeCode;

    // The name a deleted wrapper of this kind carries.
    static GLuint deletedName(WebGLKind kind);
    // Wrappers alive now, in every kind.
    static size_t liveCount();

private:
    bool isLive() const { return glName != deletedName(typeCode); }

    // The name the registry entry (if any) was made under: the entry goes with the
    // wrapper, so a GL name reused later never reaches a destroyed wrapper.
    const GLuint _registeredName;
};

using WebGLRegistry = std::unordered_map<GLuint, WebGLObject*>;

WebGLRegistry& registryOf(WebGLKind kind);
// Forgets a GL name that has been deleted: its wrapper carries the deleted name from now.
void eraseFromRegistry(WebGLRegistry& registry, GLuint name);
// Whether the name is registered; if so, *out is its script object or null.
bool scriptObjectForGLName(WebGLRegistry& registry, GLuint name, se::Value* out);

// The script classes kept by the registration, to make instances from.
se::Class*& webGLClass(WebGLKind kind);
se::Class*& webGLActiveInfoClass();

// The finalizer of the six classes: hands the wrapper to the autorelease pool (released
// at once during engine cleanup).
void finalizeWebGLObject(void* native);

// A new script object of the kind over a new wrapper of the name, rooted by the value;
// undefined when no object can be made.
se::Value newWebGLObject(WebGLKind kind, GLuint name);

// A WebGL-object argument: a wrapper or null. An object of another kind than K passes
// the conversion and is refused with INVALID_OPERATION by the frame.
template <WebGLKind K>
struct WebGLArg {
    WebGLObject* object = nullptr;
    bool otherKind = false;
    GLuint name() const { return object != nullptr ? object->glName : 0; }
    GLenum errorAfterConversion() const { return otherKind ? GL_INVALID_OPERATION : GL_NO_ERROR; }
};

// Undefined and null give no wrapper; an object of one of the six classes gives its
// wrapper and kind; anything else fails.
bool seval_to_WebGLObject(const se::Value& v, WebGLObject** out);

template <WebGLKind K>
bool webGLArgFrom(const se::Value& v, WebGLArg<K>* out) {
    *out = WebGLArg<K>{};
    WebGLObject* object = nullptr;
    if (!seval_to_WebGLObject(v, &object)) return false;
    out->object = object;
    out->otherKind = K != WebGLKind::Any && object != nullptr && object->typeCode != K;
    if (out->otherKind) out->object = nullptr;
    return true;
}

using TextureArg = WebGLArg<WebGLKind::Texture>;
using BufferArg = WebGLArg<WebGLKind::Buffer>;
using RenderbufferArg = WebGLArg<WebGLKind::Renderbuffer>;
using FramebufferArg = WebGLArg<WebGLKind::Framebuffer>;
using ProgramArg = WebGLArg<WebGLKind::Program>;
using ShaderArg = WebGLArg<WebGLKind::Shader>;
using AnyWebGLArg = WebGLArg<WebGLKind::Any>;

}  // namespace webgl

template <webgl::WebGLKind K>
struct StdArg<webgl::WebGLArg<K>> {
    static bool from(const se::Value& v, webgl::WebGLArg<K>* out) { return webgl::webGLArgFrom(v, out); }
};

}  // namespace bindings
}  // namespace kite
