/*
 * Gives the renderer tests a GL context, a clean start and a few drawing helpers. The context is
 * made once and shared, while the pool, the state cache and the device are renewed around each
 * test. Ownership comes in two kinds: programs belong to the test's pool, whereas an
 * OffscreenTarget holds its own references and has to be gone before the device is destroyed.
 */
#include "GfxTestSupport.h"

#include "renderer/gfx/GLStateCache.h"
#include "renderer/gfx/VertexFormat.h"

#include <GLES3/gl3.h>

#include <cstdlib>

namespace kite {
namespace renderer {
namespace test {

// Never destroyed: tearing the context down at exit would unload the GL driver before
// the leak checker of sanitizer builds could tell its memory apart from ours.
GLSurface& sharedSurface() {
    static GLSurface* surface = [] {
        GLSurface::Options options;
        options.width = 64;
        options.height = 64;
        std::unique_ptr<GLSurface> made = GLSurface::create(options);
        // Without a context no test built on this surface can run, so the whole binary stops here.
        if (!made || !made->makeCurrent()) {
            fprintf(stderr, "no headless OpenGL ES context\n");
            abort();
        }
        return made.release();
    }();
    return *surface;
}

void GfxTest::SetUp() {
    sharedSurface().makeCurrent();
    pool = std::make_unique<AutoreleasePool>("gfx test pool");
    // GL keeps what earlier tests left, while the cache and the device start afresh:
    // no attribute array may stay enabled behind their backs.
    GLint attributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    for (GLint i = 0; i < attributes; ++i) glDisableVertexAttribArray(static_cast<GLuint>(i));
    // The cache is cleared before the device is made, because the device then fills it with the
    // render state it sets.
    glStateCache::reset();
    // GoogleTest allows one capture of standard output at a time. This one ends with SetUp, which
    // leaves the test free to start its own.
    CapturedLog quiet;  // the start-up line of the device is checked on its own
    device = DeviceGraphics::getInstance();
    ASSERT_NE(device, nullptr);
}

void GfxTest::TearDown() {
    // GL may hold several error flags and returns one for each call, so this reads until none is
    // left for the next test to find.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Pooled objects were initialised with the device, so they are released while it still exists.
    pool.reset();
    DeviceGraphics::destroy();
    device = nullptr;
}

CapturedLog::CapturedLog() { ::testing::internal::CaptureStdout(); }

// Ends a capture whose text was never asked for; otherwise standard output would stay redirected
// and the next capture would fail.
CapturedLog::~CapturedLog() { text(); }

const std::string& CapturedLog::text() {
    if (_capturing) {
        _text = ::testing::internal::GetCapturedStdout();
        _capturing = false;
    }
    return _text;
}

Program* makeProgram(DeviceGraphics* device, const char* vertexSource, const char* fragmentSource) {
    auto* program = new Program();
    program->init(device, vertexSource, fragmentSource);
    program->link();
    EXPECT_TRUE(program->isLinked());
    // The pool takes over the reference from new, on failure as well, so callers must not release
    // the program.
    program->autorelease();
    return program->isLinked() ? program : nullptr;
}

// With w = 1 the positions are already normalised device coordinates, -1 to 1 across the viewport.
// Passing v_uv on lets the same shader serve kTextureFragmentShader.
const char* const kColorVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_uv0;
attribute vec4 a_color;
uniform float u_depth;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv0;
    v_color = a_color;
    gl_Position = vec4(a_position, u_depth, 1.0);
}
)";

const char* const kColorFragmentShader = R"(
precision mediump float;
varying vec4 v_color;
void main() { gl_FragColor = v_color; }
)";

const char* const kTextureFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(u_texture, v_uv); }
)";

std::vector<Vertex> quad(float left, float bottom, float right, float top, std::array<uint8_t, 4> color, float u0,
                         float v0, float u1, float v1) {
    return {{left, bottom, u0, v0, color},
            {right, bottom, u1, v0, color},
            {right, top, u1, v1, color},
            {left, top, u0, v1, color}};
}

std::vector<Vertex> quadTriangles(float left, float bottom, float right, float top, std::array<uint8_t, 4> color,
                                  float u0, float v0, float u1, float v1) {
    const std::vector<Vertex> c = quad(left, bottom, right, top, color, u0, v0, u1, v1);
    // Corners 0, 1, 2 and 0, 2, 3 share the diagonal from lower left to upper right, and both
    // triangles keep the winding of the quad.
    return {c[0], c[1], c[2], c[0], c[2], c[3]};
}

OffscreenTarget::OffscreenTarget(DeviceGraphics* device, uint16_t width, uint16_t height) : _device(device) {
    _colour = new Texture2D();
    Texture::Options options;
    options.width = width;
    options.height = height;
    options.glInternalFormat = GL_RGBA;
    options.glFormat = GL_RGBA;
    options.minFilter = options.magFilter = Texture::kFilterNearest;
    _colour->init(device, options);
    _depthStencil = new RenderBuffer();
    _depthStencil->init(device, GL_DEPTH24_STENCIL8, width, height);
    _frameBuffer = new FrameBuffer();
    _frameBuffer->init(device, width, height);
    _frameBuffer->setColorBuffer(_colour, 0);
    _frameBuffer->setDepthStencilBuffer(_depthStencil);
}

OffscreenTarget::~OffscreenTarget() {
    // The device must not be left with a frame buffer that is about to be released.
    if (_device->getFrameBuffer() == _frameBuffer) _device->setFrameBuffer(nullptr);
    _frameBuffer->release();
    _colour->release();
    _depthStencil->release();
}

std::array<uint8_t, 4> OffscreenTarget::pixel(int x, int y) const {
    // The read binds behind the device's back, so the old binding is put back to keep GL in step
    // with what the device has set.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffer->getHandle());
    const std::vector<uint8_t> rgba = sharedSurface().readPixels(x, y, 1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    if (rgba.size() != 4) return {0, 0, 0, 0};
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

}  // namespace test
}  // namespace renderer
}  // namespace kite
