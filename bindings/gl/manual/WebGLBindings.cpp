/*
 * Builds the script side of WebGL: the wrapper classes in the global object and the functions of
 * the gl object. JSB_register_opengl runs the steps in order: it records the framebuffer bound at
 * that moment, makes the classes, fills glObject if there is one, and adds a hook that clears the
 * class pointers after cleanup. Most functions come from compile-time tables, where a row ties a
 * script name to a C++ function and may name a result conversion. The class pointers and
 * defaultFramebuffer are shared with the other webgl functions, so registration has to finish
 * before script uses gl.
 */
#include "bindings/gl/manual/WebGLBindings.h"

#include <tuple>

#include "bindings/core/GlobalFunctions.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/gl/manual/CommandStream.h"
#include "bindings/gl/manual/GLConversions.h"
#include "bindings/gl/manual/GLFrame.h"
#include "bindings/gl/manual/ObjectFunctions.h"
#include "bindings/gl/manual/QueryFunctions.h"
#include "bindings/gl/manual/RenderStateFunctions.h"
#include "bindings/gl/manual/ResourceFunctions.h"
#include "bindings/gl/manual/ShaderFunctions.h"
#include "bindings/gl/manual/TextureFunctions.h"
#include "bindings/gl/manual/VertexFunctions.h"
#include "bindings/gl/manual/WebGLObject.h"
#include "renderer/gfx/GLDispatch.h"
#include "scripting/jswrapper/Class.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace bindings {
namespace webgl {

namespace {

using renderer::GLDispatch;

// The functions in the order they are defined on the `gl` object.
constexpr auto kFunctions = std::make_tuple(
    glFunction("getSupportedExtensions", "GetSupportedExtensions", &getSupportedExtensions).result<AsScriptValue>(),
    glFunction("activeTexture", "ActiveTexture", &activeTexture),
    glFunction("attachShader", "AttachShader", &attachShader),
    glFunction("bindAttribLocation", "BindAttribLocation", &bindAttribLocation),
    glFunction("bindBuffer", "BindBuffer", &bindBuffer),
    glFunction("bindFramebuffer", "BindFramebuffer", &bindFramebuffer),
    glFunction("bindRenderbuffer", "BindRenderbuffer", &bindRenderbuffer),
    glFunction("bindTexture", "BindTexture", &bindTexture),
    glFunction("blendColor", "BlendColor", &blendColor),
    glFunction("blendEquation", "BlendEquation", &blendEquation),
    glFunction("blendEquationSeparate", "BlendEquationSeparate", &blendEquationSeparate),
    glFunction("blendFunc", "BlendFunc", &blendFunc),
    glFunction("blendFuncSeparate", "BlendFuncSeparate", &blendFuncSeparate),
    glFunction("bufferData", "BufferData", &bufferData),
    glFunction("bufferSubData", "BufferSubData", &bufferSubData),
    glFunction("checkFramebufferStatus", "CheckFramebufferStatus", &checkFramebufferStatus).result<ZeroUnlessSet>(),
    glFunction("clear", "Clear", &clear),
    glFunction("clearColor", "ClearColor", &clearColor),
    glFunction("clearDepth", "ClearDepthf", &clearDepth),
    glFunction("clearStencil", "ClearStencil", &clearStencil),
    glFunction("colorMask", "ColorMask", &colorMask),
    glFunction("compileShader", "CompileShader", &compileShader),
    glFunction("compressedTexImage2D", "CompressedTexImage2D", &compressedTexImage2D),
    glFunction("compressedTexSubImage2D", "CompressedTexSubImage2D", &compressedTexSubImage2D),
    glFunction("copyTexImage2D", "CopyTexImage2D", &copyTexImage2D),
    glFunction("copyTexSubImage2D", "CopyTexSubImage2D", &copyTexSubImage2D),
    glFunction("createProgram", "CreateProgram", &createProgram).result<AsScriptValue>(),
    glFunction("createShader", "CreateShader", &createShader).result<AsScriptValue>(),
    glFunction("cullFace", "CullFace", &cullFace),
    glFunction("deleteBuffer", "DeleteBuffer", &deleteBuffer),
    glFunction("deleteFramebuffer", "DeleteFramebuffer", &deleteFramebuffer),
    glFunction("deleteProgram", "DeleteProgram", &deleteProgram),
    glFunction("deleteRenderbuffer", "DeleteRenderbuffer", &deleteRenderbuffer),
    glFunction("deleteShader", "DeleteShader", &deleteShader),
    glFunction("deleteTexture", "DeleteTextures", &deleteTexture),
    glFunction("depthFunc", "DepthFunc", &depthFunc),
    glFunction("depthMask", "DepthMask", &depthMask),
    glFunction("depthRange", "DepthRangef", &depthRange),
    glFunction("detachShader", "DetachShader", &detachShader),
    glFunction("disable", "Disable", &disable),
    glFunction("disableVertexAttribArray", "DisableVertexAttribArray", &disableVertexAttribArray),
    glFunction("drawArrays", "DrawArrays", &drawArrays),
    glFunction("drawElements", "DrawElements", &drawElements),
    glFunction("enable", "Enable", &enable),
    glFunction("enableVertexAttribArray", "EnableVertexAttribArray", &enableVertexAttribArray),
    glFunction("finish", "Finish", &finish),
    glFunction("flush", "Flush", &flush),
    glFunction("framebufferRenderbuffer", "FramebufferRenderbuffer", &framebufferRenderbuffer),
    glFunction("framebufferTexture2D", "FramebufferTexture2D", &framebufferTexture2D),
    glFunction("frontFace", "FrontFace", &frontFace),
    glFunction("createBuffer", "CreateBuffer", &createBuffer).result<AsScriptValue>(),
    glFunction("createFramebuffer", "CreateFramebuffer", &createFramebuffer).result<AsScriptValue>(),
    glFunction("createRenderbuffer", "CreateRenderbuffer", &createRenderbuffer).result<AsScriptValue>(),
    glFunction("createTexture", "CreateTexture", &createTexture).result<AsScriptValue>(),
    glFunction("generateMipmap", "GenerateMipmap", &generateMipmap),
    glFunction("getActiveAttrib", "GetActiveAttrib", &getActiveAttrib).result<NullUnlessSet>(),
    glFunction("getActiveUniform", "GetActiveUniform", &getActiveUniform).result<NullUnlessSet>(),
    glFunction("getAttachedShaders", "GetAttachedShaders", &getAttachedShaders).result<NullUnlessSet>(),
    glFunction("getAttribLocation", "GetAttribLocation", &getAttribLocation),
    glFunction("getError", "GetError", &getError),
    glFunction("getProgramInfoLog", "GetProgramInfoLog", &getProgramInfoLog).result<TextUnlessSet>(),
    glFunction("getProgramParameter", "GetProgramParameter", &getProgramParameter).result<NullUnlessSet>(),
    glFunction("getShaderInfoLog", "GetShaderInfoLog", &getShaderInfoLog).result<TextUnlessSet>(),
    glFunction("getShaderSource", "GetShaderSource", &getShaderSource).result<TextUnlessSet>(),
    glFunction("getShaderParameter", "GetShaderParameter", &getShaderParameter).result<NullUnlessSet>());

// After getTexParameter, which words its failures its own way.
constexpr auto kMiddleFunctions = std::make_tuple(
    glFunction("getFramebufferAttachmentParameter", "GetFramebufferAttachmentParameter", &getFramebufferAttachmentParameter).result<AsScriptValue>(),
    glFunction("getUniformLocation", "GetUniformLocation", &getUniformLocation).result<NullUnlessSet>(),
    glFunction("getUniform", "GetUniformfv", &getUniform).result<NullUnlessSet>(),
    glFunction("hint", "Hint", &hint),
    glFunction("isBuffer", "IsBuffer", &isBuffer),
    glFunction("isEnabled", "IsEnabled", &isEnabled),
    glFunction("isFramebuffer", "IsFramebuffer", &isFramebuffer),
    glFunction("isProgram", "IsProgram", &isProgram),
    glFunction("isRenderbuffer", "IsRenderbuffer", &isRenderbuffer),
    glFunction("isShader", "IsShader", &isShader),
    glFunction("isTexture", "IsTexture", &isTexture),
    glFunction("lineWidth", "LineWidth", &lineWidth),
    glFunction("linkProgram", "LinkProgram", &linkProgram),
    glFunction("pixelStorei", "PixelStorei", &pixelStorei),
    glFunction("polygonOffset", "PolygonOffset", &polygonOffset),
    glFunction("readPixels", "ReadPixels", &readPixels),
    glFunction("releaseShaderCompiler", "ReleaseShaderCompiler", &releaseShaderCompiler),
    glFunction("renderbufferStorage", "RenderbufferStorage", &renderbufferStorage),
    glFunction("sampleCoverage", "SampleCoverage", &sampleCoverage),
    glFunction("scissor", "Scissor", &scissor),
    glFunction("shaderSource", "ShaderSource", &shaderSource),
    glFunction("stencilFunc", "StencilFunc", &stencilFunc),
    glFunction("stencilFuncSeparate", "StencilFuncSeparate", &stencilFuncSeparate),
    glFunction("stencilMask", "StencilMask", &stencilMask),
    glFunction("stencilMaskSeparate", "StencilMaskSeparate", &stencilMaskSeparate),
    glFunction("stencilOp", "StencilOp", &stencilOp),
    glFunction("stencilOpSeparate", "StencilOpSeparate", &stencilOpSeparate),
    glFunction("texImage2D", "TexImage2D", &texImage2D),
    glFunction("texParameterf", "TexParameterf", &texParameterf),
    glFunction("texParameteri", "TexParameteri", &texParameteri),
    glFunction("texSubImage2D", "TexSubImage2D", &texSubImage2D),
    glFunction("uniform1f", "Uniform1f", &uniformValues<&GLDispatch::Uniform1f, GLfloat>),
    glFunction("uniform1fv", "Uniform1fv", &uniformVectors<&GLDispatch::Uniform1fv, 1, GLfloat>),
    glFunction("uniform1i", "Uniform1i", &uniformValues<&GLDispatch::Uniform1i, GLint>),
    glFunction("uniform1iv", "Uniform1iv", &uniformVectors<&GLDispatch::Uniform1iv, 1, GLint>),
    glFunction("uniform2f", "Uniform2f", &uniformValues<&GLDispatch::Uniform2f, GLfloat, GLfloat>),
    glFunction("uniform2fv", "Uniform2fv", &uniformVectors<&GLDispatch::Uniform2fv, 2, GLfloat>),
    glFunction("uniform2i", "Uniform2i", &uniformValues<&GLDispatch::Uniform2i, GLint, GLint>),
    glFunction("uniform2iv", "Uniform2iv", &uniformVectors<&GLDispatch::Uniform2iv, 2, GLint>),
    glFunction("uniform3f", "Uniform3f", &uniformValues<&GLDispatch::Uniform3f, GLfloat, GLfloat, GLfloat>),
    glFunction("uniform3fv", "Uniform3fv", &uniformVectors<&GLDispatch::Uniform3fv, 3, GLfloat>),
    glFunction("uniform3i", "Uniform3i", &uniformValues<&GLDispatch::Uniform3i, GLint, GLint, GLint>),
    glFunction("uniform3iv", "Uniform3iv", &uniformVectors<&GLDispatch::Uniform3iv, 3, GLint>),
    glFunction("uniform4f", "Uniform4f", &uniformValues<&GLDispatch::Uniform4f, GLfloat, GLfloat, GLfloat, GLfloat>),
    glFunction("uniform4fv", "Uniform4fv", &uniformVectors<&GLDispatch::Uniform4fv, 4, GLfloat>),
    glFunction("uniform4i", "Uniform4i", &uniformValues<&GLDispatch::Uniform4i, GLint, GLint, GLint, GLint>),
    glFunction("uniform4iv", "Uniform4iv", &uniformVectors<&GLDispatch::Uniform4iv, 4, GLint>),
    glFunction("uniformMatrix2fv", "UniformMatrix2fv", &uniformMatrices<&GLDispatch::UniformMatrix2fv, 2>),
    glFunction("uniformMatrix3fv", "UniformMatrix3fv", &uniformMatrices<&GLDispatch::UniformMatrix3fv, 3>),
    glFunction("uniformMatrix4fv", "UniformMatrix4fv", &uniformMatrices<&GLDispatch::UniformMatrix4fv, 4>),
    glFunction("useProgram", "UseProgram", &useProgram),
    glFunction("validateProgram", "ValidateProgram", &validateProgram),
    glFunction("vertexAttrib1f", "VertexAttrib1f", &vertexAttribValues<&GLDispatch::VertexAttrib1f, GLfloat>),
    glFunction("vertexAttrib1fv", "VertexAttrib1fv", &vertexAttribVector<&GLDispatch::VertexAttrib1fv, 1>),
    glFunction("vertexAttrib2f", "VertexAttrib2f", &vertexAttribValues<&GLDispatch::VertexAttrib2f, GLfloat, GLfloat>),
    glFunction("vertexAttrib2fv", "VertexAttrib2fv", &vertexAttribVector<&GLDispatch::VertexAttrib2fv, 2>),
    glFunction("vertexAttrib3f", "VertexAttrib3f", &vertexAttribValues<&GLDispatch::VertexAttrib3f, GLfloat, GLfloat, GLfloat>),
    glFunction("vertexAttrib3fv", "VertexAttrib3fv", &vertexAttribVector<&GLDispatch::VertexAttrib3fv, 3>),
    glFunction("vertexAttrib4f", "VertexAttrib4f", &vertexAttribValues<&GLDispatch::VertexAttrib4f, GLfloat, GLfloat, GLfloat, GLfloat>),
    glFunction("vertexAttrib4fv", "VertexAttrib4fv", &vertexAttribVector<&GLDispatch::VertexAttrib4fv, 4>),
    glFunction("vertexAttribPointer", "VertexAttribPointer", &vertexAttribPointer),
    glFunction("getVertexAttrib", "GetVertexAttrib", &getVertexAttrib).result<AsScriptValue>(),
    glFunction("getVertexAttribOffset", "GetVertexAttribOffset", &getVertexAttribOffset).result<AsScriptValue>(),
    glFunction("viewport", "Viewport", &viewport));

// After getParameter and getShaderPrecisionFormat, which are defined apart.
constexpr auto kLastFunctions = std::make_tuple(
    glFunction("getBufferParameter", "GetBufferParameter", &getBufferParameter).result<AsScriptValue>(),
    glFunction("getRenderbufferParameter", "GetRenderbufferParameter", &getRenderbufferParameter).result<AsScriptValue>());

// A class in the global object without constructor; null when it cannot be made.
se::Class* makeClass(const char* name, se::Object* global, se::Object* parentProto,
                     se::Class::FinalizeFunction finalizer) {
    // The last argument is the constructor. With null there, script gets these objects from
    // functions such as createTexture and not from new. A null parentProto makes a class without a
    // parent.
    se::Class* cls = se::Class::create(name, global, parentProto, nullptr);
    // Nothing is installed in this case. The caller either stores the null in the class slot or,
    // for the base class, tests it before asking for the prototype.
    if (cls == nullptr) return nullptr;
    // The finalizer is optional because the base class and WebGLActiveInfo have none. It is set
    // before install, so that the class is complete by the time it is put to use.
    if (finalizer != nullptr) cls->defineFinalizeFunction(finalizer);
    cls->install();
    return cls;
}

// Empties the shared class slots and frees nothing, as the classes belong to the script engine.
// Running it twice only writes null again, and a later registerClasses fills the slots anew.
void forgetClasses() {
    // The cast relies on the kinds being numbered from 0 up to kWebGLKindCount without gaps. A new
    // kind added within that count is cleared here with no change to the loop, but it also needs a
    // row in the table of registerClasses.
    for (size_t i = 0; i < kWebGLKindCount; ++i) webGLClass(static_cast<WebGLKind>(i)) = nullptr;
    // The active info class is not one of the kinds, so the loop above does not reach its slot.
    webGLActiveInfoClass() = nullptr;
}

// Makes the base class first, because the kinds take its prototype as their parent. Each result is
// stored even when it is null, so a slot cannot keep a class from an earlier registration.
void registerClasses(se::Object* global) {
    se::Class* base = makeClass("WebGLObject", global, nullptr, nullptr);
    // If the base class could not be made, the kinds are still created, only without a parent,
    // since makeClass accepts a null prototype.
    se::Object* baseProto = base != nullptr ? base->getProto() : nullptr;
    // Each row ties the name script sees to the slot its class is stored in. The order of rows
    // does not matter, but the pairing does: with WebGLBuffer beside WebGLKind::Texture, textures
    // would be given the buffer class.
    const std::pair<const char*, WebGLKind> kinds[] = {
        {"WebGLTexture", WebGLKind::Texture},           {"WebGLProgram", WebGLKind::Program},
        {"WebGLBuffer", WebGLKind::Buffer},             {"WebGLRenderbuffer", WebGLKind::Renderbuffer},
        {"WebGLFramebuffer", WebGLKind::Framebuffer},   {"WebGLShader", WebGLKind::Shader},
    };
    for (const auto& kind : kinds) {
        // The shared parent gives a chain such as WebGLTexture to WebGLObject, so a texture is an
        // instance of both in script. All the kinds use the same finalizer. A failure leaves null
        // in this one slot and the loop carries on with the rest.
        webGLClass(kind.second) = makeClass(kind.first, global, baseProto, &finalizeWebGLObject);
    }
    // In WebGL this class only describes an attribute or uniform and owns no GL object. That is
    // why it gets neither the WebGLObject prototype nor the finalizer.
    webGLActiveInfoClass() = makeClass("WebGLActiveInfo", global, nullptr, nullptr);
    // Making a class can leave an exception pending in the engine. It is cleared here so that it
    // does not surface in unrelated script that runs next; a class that failed can still be told
    // by its null slot.
    se::ScriptEngine::getInstance()->clearException();
}

}  // namespace

// Defines the functions in a fixed order, which is also the order script sees when it lists the
// properties of the object. The tables are split just where a function defined apart has its
// place, so moving a row or a call here changes that order. Inside this function gl means the
// script object and hides the GL dispatch table of the same name, so no GL call can be made
// through it here.
void defineWebGLFunctions(se::Object* gl) {
    // The table is passed as a template argument, which is why it has to be a constexpr object at
    // namespace scope. To add a plain function, add a row to one of the tables; nothing changes
    // here.
    defineGLFunctions<kFunctions>(gl);
    // Puts getTexParameter between getShaderParameter, the last row of the first table, and
    // getFramebufferAttachmentParameter, the first row of the next.
    defineTexParameterQuery(gl);
    defineGLFunctions<kMiddleFunctions>(gl);
    // Places getParameter and getShaderPrecisionFormat after viewport and before
    // getBufferParameter.
    defineParameterQueries(gl);
    defineGLFunctions<kLastFunctions>(gl);
    defineFlushCommands(gl);
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite

// Registers WebGL with the script engine. It asks GL for a binding, so a GL context must be
// current on the calling thread, and the script engine must already be running. The result is true
// in every case: a class that cannot be made shows up as a null slot, not as a failed
// registration.
bool JSB_register_opengl(se::Object* global) {
    namespace webgl = kite::bindings::webgl;
    // The 0 stays in place if GL writes no answer, and 0 is GL's own name for the default
    // framebuffer.
    GLint bound = 0;
    // Whatever is bound now is taken as the framebuffer of the screen, so this must run before
    // anything binds an off-screen one. On iOS, for example, the view draws into a framebuffer the
    // application created. If its name is 1, then 1 is stored, and a later
    // gl.bindFramebuffer(gl.FRAMEBUFFER, null) binds 1, where binding 0 would lose the picture.
    kite::renderer::gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    webgl::defaultFramebuffer = static_cast<uint32_t>(bound);
    // The classes come before the functions, so that their slots are filled by the time script can
    // call a function that creates an object. They are made even when there is no gl object.
    webgl::registerClasses(global);
    // Without a gl object only the functions are left out. The recorded framebuffer, the classes
    // and the cleanup hook are set up all the same.
    if (glObject != nullptr) {
        // All functions are defined before layOutForReads is called, so that the layout takes in
        // the full set.
        webgl::defineWebGLFunctions(glObject);
        // A game reads a gl function for every call it makes.
        glObject->layOutForReads();
    }
    // The classes die with the machine; no wrapper may be made from them afterwards.
    se::ScriptEngine::getInstance()->addAfterCleanupHook(webgl::forgetClasses);
    return true;
}
