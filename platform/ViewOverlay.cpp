/*
 * Lays the host's visible views over a GL framebuffer as one textured quad. drawOver is the
 * per-frame entry: it leaves early when nothing lies above the game, saves the GL state, makes the
 * GL objects on first use, renders and uploads the windows again when the screen revision or the
 * size differs from the last upload, then blends the covered box. The context in which the objects
 * were made must be current throughout.
 */
#include "platform/ViewOverlay.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/device/Screen.h"
#include "host/ui/ScreenRevision.h"
#include "host/ui/ViewRenderer.h"
#include "host/ui/Window.h"

namespace kite {

namespace {

// One uv is both texture coordinate and screen position, which works because the texture has the
// framebuffer's size. Image rows run downward, so y is flipped: uv (0, 0) lands at clip (-1, 1),
// the top left, and (1, 1) at (1, -1).
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 corner;
uniform vec2 scale;
uniform vec2 offset;
out vec2 uv;
void main() {
    // corner is the unit square; uv runs over the covered box of the texture.
    uv = offset + corner * scale;
    gl_Position = vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, 0.0, 1.0);
})";

const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 uv;
uniform sampler2D views;
out vec4 colour;
void main() { colour = texture(views, uv); })";

// Returns 0 when the source does not compile, with the shader already deleted; otherwise the
// caller owns the shader.
GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The GL state the overlay changes, taken before and put back after.
struct SavedState {
    GLint program, vao, arrayBuffer, activeTexture, texture, sampler, framebuffer, viewport[4];
    GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha, blendEqRgb, blendEqAlpha;
    GLboolean blend, scissor, depth, cull, stencil, colourMask[4];

    SavedState() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        // The texture and sampler queries answer for the active unit, and unit 0 is the one the
        // overlay uses. The engine's unit has to be read before this switch. Unit 0 stays active
        // afterwards, which upload relies on.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEqRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEqAlpha);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        blend = glIsEnabled(GL_BLEND);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        depth = glIsEnabled(GL_DEPTH_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
        stencil = glIsEnabled(GL_STENCIL_TEST);
    }

    static void set(GLenum capability, GLboolean on) { on ? glEnable(capability) : glDisable(capability); }

    ~SavedState() {
        glUseProgram(static_cast<GLuint>(program));
        glBindVertexArray(static_cast<GLuint>(vao));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glBindSampler(0, static_cast<GLuint>(sampler));
        // Comes after the texture is bound back: that bind must still act on unit 0, not on the
        // engine's unit.
        glActiveTexture(static_cast<GLenum>(activeTexture));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glBlendFuncSeparate(blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha);
        glBlendEquationSeparate(blendEqRgb, blendEqAlpha);
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        set(GL_BLEND, blend);
        set(GL_SCISSOR_TEST, scissor);
        set(GL_DEPTH_TEST, depth);
        set(GL_CULL_FACE, cull);
        set(GL_STENCIL_TEST, stencil);
    }
};

}  // namespace

ViewOverlay& ViewOverlay::getShared() {
    static ViewOverlay overlay;
    return overlay;
}

// A window's root view counts as the game's, so one other direct subview that is not hidden is
// enough. Deeper views are not looked at.
bool ViewOverlay::hasViewsAboveGame() {
    for (host::Window* window : host::Window::getVisibleWindows()) {
        for (const auto& view : window->getSubviews()) {
            if (view.get() != window->getRootView() && !view->isHidden()) return true;
        }
    }
    return false;
}

// A nonzero program marks the objects as made. A failed link sets it back to 0, so the next frame
// tries again. The bindings made here stay in place, so a SavedState must already exist.
bool ViewOverlay::ensureObjects() {
    if (_program != 0) return true;
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vertex == 0 || fragment == 0) return false;
    _program = glCreateProgram();
    glAttachShader(_program, vertex);
    glAttachShader(_program, fragment);
    glLinkProgram(_program);
    // GL only marks an attached shader for deletion and frees it together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        glDeleteProgram(_program);
        _program = 0;
        return false;
    }
    _scaleLocation = glGetUniformLocation(_program, "scale");
    _offsetLocation = glGetUniformLocation(_program, "offset");
    _samplerLocation = glGetUniformLocation(_program, "views");
    // The unit square in strip order, so four vertices give the two triangles drawQuad draws.
    const GLfloat corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array records this buffer and layout, so drawQuad needs to bind only the vertex
    // array.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    // One texel covers one pixel, so nearest sampling copies it unchanged. GL's default minifying
    // filter expects mipmaps, and only level 0 is uploaded.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void ViewOverlay::upload(int width, int height) {
    const host::Size points = host::Screen::getMain().getBounds().size;
    // The last argument is pixels per point: 750 pixels over 375 points give 2.
    const auto image = host::ViewRenderer::renderWindows(host::Window::getVisibleWindows(), points, width / points.width);
    // The image may differ in size from the framebuffer; only the overlap is copied, and the rest
    // stays transparent.
    const int w = std::min(width, image->getPixelWidth());
    const int h = std::min(height, image->getPixelHeight());
    // Cairo keeps premultiplied BGRA words; GL wants RGBA bytes. The box is what the views cover.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    // Starts inside out, so the first covered pixel sets all four edges; with none it stays empty.
    // The far edges are exclusive: a lone pixel at (3, 5) gives 3, 5, 4, 6.
    Box box{width, height, 0, 0};
    const uint8_t* rows = image->getRows();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rows + static_cast<size_t>(y) * image->getStride();
        for (int x = 0; x < w; ++x) {
            uint32_t p;
            std::memcpy(&p, row + x * 4, sizeof(p));
            // A fully transparent pixel is already zero in the buffer and must not widen the box.
            if ((p >> 24) == 0) continue;
            uint8_t* out = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
            // For example, the word 0x80402010 becomes the bytes 40, 20, 10 and, as alpha, 80.
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
            out[3] = static_cast<uint8_t>(p >> 24);
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x + 1);
            box.y1 = std::max(box.y1, y + 1);
        }
    }
    _box = box;
    glBindTexture(GL_TEXTURE_2D, _texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    _width = width;
    _height = height;
    ++_uploads;
}

// Turns the box from pixels into fractions of the framebuffer. With a width of 100, a box from 25
// to 75 gives scale 0.5 and offset 0.25, which the shader places at clip x -0.5 to 0.5.
void ViewOverlay::drawQuad(int width, int height) {
    glUseProgram(_program);
    glBindVertexArray(_vao);
    glUniform1i(_samplerLocation, 0);
    glUniform2f(_scaleLocation, static_cast<float>(_box.x1 - _box.x0) / width,
                static_cast<float>(_box.y1 - _box.y0) / height);
    glUniform2f(_offsetLocation, static_cast<float>(_box.x0) / width, static_cast<float>(_box.y0) / height);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void ViewOverlay::drawOver(uint32_t framebuffer, int width, int height) {
    if (width <= 0 || height <= 0 || !hasViewsAboveGame()) return;
    // Must come before ensureObjects and upload, since both change bindings. Its destructor
    // restores the state on the early returns below as well.
    SavedState saved;
    if (!ensureObjects()) return;
    const uint64_t revision = host::ScreenRevision::current();
    // The stored size starts at 0 and the size here is positive, so the first call uploads
    // whatever the revision is.
    if (revision != _revision || width != _width || height != _height) {
        upload(width, height);
        _revision = revision;
    }
    if (_box.empty()) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _texture);
    // A sampler object left on the unit would override the texture's own filter and wrap settings.
    glBindSampler(0, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // The colours are premultiplied, so the source factor is one: 0.5 at alpha 0.5 over 0.2 gives
    // 0.5 + 0.2 * 0.5 = 0.6.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawQuad(width, height);
}

// The fresh object assigned at the end sets the names and the size back to 0, so the next drawOver
// makes the objects and uploads again. The upload count restarts too.
void ViewOverlay::release() {
    if (_program != 0) glDeleteProgram(_program);
    if (_texture != 0) glDeleteTextures(1, &_texture);
    if (_vbo != 0) glDeleteBuffers(1, &_vbo);
    if (_vao != 0) glDeleteVertexArrays(1, &_vao);
    *this = ViewOverlay();
}

}  // namespace kite
