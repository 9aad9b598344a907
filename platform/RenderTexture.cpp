/*
 * Binds an offscreen GL target for drawing and deletes the GL objects it owns when destroyed.
 */
#include "platform/RenderTexture.h"

#include <GLES3/gl3.h>

namespace kite {

RenderTexture::RenderTexture(int32_t width, int32_t height) : _screenWidth(width), _screenHeight(height) {}

// Each name is tested against 0, the value of an object never made, so a target that made none
// issues no GL call here and needs no current context.
RenderTexture::~RenderTexture() {
    if (_program != 0) glDeleteProgram(_program);
    const GLuint buffers[] = {_vertexBuffer, _indexBuffer};
    for (GLuint buffer : buffers) {
        if (buffer != 0) glDeleteBuffers(1, &buffer);
    }
    if (_vertexArray != 0) glDeleteVertexArrays(1, &_vertexArray);
    if (_texture != 0) glDeleteTextures(1, &_texture);
    if (_framebuffer != 0) glDeleteFramebuffers(1, &_framebuffer);
    const GLuint renderbuffers[] = {_depthBuffer, _stencilBuffer};
    for (GLuint renderbuffer : renderbuffers) {
        if (renderbuffer != 0) glDeleteRenderbuffers(1, &renderbuffer);
    }
}

void RenderTexture::prepare() {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glViewport(0, 0, _width, _height);
}

void RenderTexture::draw() {
    if (_program == 0 || _texture == 0) return;
}

}  // namespace kite
