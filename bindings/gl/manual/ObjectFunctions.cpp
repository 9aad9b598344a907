/*
 * Creates, deletes and identifies GL objects for script, and hands out the pending GL error. A
 * create function obtains a name from GL and wraps it with newWebGLObject. A delete function gives
 * the name back, then forgetDeleted drops it from the registry and marks the wrapper, so both
 * sides let go of the number together. Errors set by the frame's checks wait in pendingGLError,
 * which getError empties before it turns to GL.
 */
#include "bindings/gl/manual/ObjectFunctions.h"

namespace kite {
namespace bindings {
namespace webgl {

uint32_t pendingGLError = GL_NO_ERROR;

namespace {

// The generator is a member of the dispatch table, looked up in gl at the call. The name starts at
// 0, so 0 is what gets wrapped if GL writes none.
template <WebGLKind K>
se::Value createGenerated(void(GL_APIENTRYP renderer::GLDispatch::*generate)(GLsizei, GLuint*)) {
    GLuint name = 0;
    (gl.*generate)(1, &name);
    return newWebGLObject(K, name);
}

// Forgets the name in the kind's registry and marks the argument's wrapper deleted.
template <WebGLKind K>
void forgetDeleted(const WebGLArg<K>& object, GLuint name) {
    eraseFromRegistry(registryOf(K), name);
    if (object.object != nullptr) object.object->glName = WebGLObject::deletedName(K);
}

// GL numbers each kind separately, so texture 3 and buffer 3 can exist at once. Without the kind
// test, isBuffer on that texture would ask about buffer 3 and could answer true.
bool isOfKind(const AnyWebGLArg& object, WebGLKind kind, GLboolean(GL_APIENTRYP renderer::GLDispatch::*query)(GLuint)) {
    if (object.object == nullptr || object.object->typeCode != kind) return false;
    return (gl.*query)(object.object->glName) == GL_TRUE;
}

}  // namespace

uint32_t getError() {
    // GL's own error is left in place while an emulated one is returned, so a later call can still
    // report it.
    if (pendingGLError != GL_NO_ERROR) {
        const uint32_t error = pendingGLError;
        pendingGLError = GL_NO_ERROR;
        return error;
    }
    return gl.GetError();
}

se::Value createProgram() { return newWebGLObject(WebGLKind::Program, gl.CreateProgram()); }

Checked<se::Value> createShader(GLenum type) {
    if (type != GL_FRAGMENT_SHADER && type != GL_VERTEX_SHADER) return checkedFailure<se::Value>(GL_INVALID_ENUM);
    return checkedValue(newWebGLObject(WebGLKind::Shader, gl.CreateShader(type)));
}

se::Value createTexture() { return createGenerated<WebGLKind::Texture>(&renderer::GLDispatch::GenTextures); }
se::Value createBuffer() { return createGenerated<WebGLKind::Buffer>(&renderer::GLDispatch::GenBuffers); }
se::Value createRenderbuffer() {
    return createGenerated<WebGLKind::Renderbuffer>(&renderer::GLDispatch::GenRenderbuffers);
}
se::Value createFramebuffer() {
    return createGenerated<WebGLKind::Framebuffer>(&renderer::GLDispatch::GenFramebuffers);
}

void deleteProgram(ProgramArg program) {
    // The name is copied first, since forgetDeleted overwrites the wrapper's glName.
    const GLuint name = program.name();
    gl.DeleteProgram(name);
    forgetDeleted(program, name);
}

void deleteShader(ShaderArg shader) {
    const GLuint name = shader.name();
    gl.DeleteShader(name);
    forgetDeleted(shader, name);
}

void deleteTexture(TextureArg texture) {
    const GLuint name = texture.name();
    // Textures and buffers are deleted through the state cache rather than straight through GL, so
    // the cache takes part.
    glStateCache::deleteTextures(1, &name);
    forgetDeleted(texture, name);
}

void deleteBuffer(BufferArg buffer) {
    const GLuint name = buffer.name();
    glStateCache::deleteBuffers(1, &name);
    forgetDeleted(buffer, name);
}

void deleteRenderbuffer(RenderbufferArg renderbuffer) {
    const GLuint name = renderbuffer.name();
    gl.DeleteRenderbuffers(1, &name);
    forgetDeleted(renderbuffer, name);
}

void deleteFramebuffer(FramebufferArg framebuffer) {
    // Null, or a framebuffer deleted before, stands for the default framebuffer, which is
    // the view's own and never script's to delete.
    if (framebuffer.object == nullptr) return;
    const GLuint name = framebuffer.name();
    if (name == defaultFramebuffer) return;
    gl.DeleteFramebuffers(1, &name);
    forgetDeleted(framebuffer, name);
}

bool isBuffer(AnyWebGLArg object) { return isOfKind(object, WebGLKind::Buffer, &renderer::GLDispatch::IsBuffer); }
bool isFramebuffer(AnyWebGLArg object) {
    return isOfKind(object, WebGLKind::Framebuffer, &renderer::GLDispatch::IsFramebuffer);
}
bool isProgram(AnyWebGLArg object) { return isOfKind(object, WebGLKind::Program, &renderer::GLDispatch::IsProgram); }
bool isRenderbuffer(AnyWebGLArg object) {
    return isOfKind(object, WebGLKind::Renderbuffer, &renderer::GLDispatch::IsRenderbuffer);
}
bool isShader(AnyWebGLArg object) { return isOfKind(object, WebGLKind::Shader, &renderer::GLDispatch::IsShader); }
bool isTexture(AnyWebGLArg object) { return isOfKind(object, WebGLKind::Texture, &renderer::GLDispatch::IsTexture); }

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
