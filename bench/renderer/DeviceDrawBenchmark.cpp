// The CPU cost of one draw through the device: with nothing changed since the last
// draw, and with a texture and a uniform that change every draw. Each runs against
// Mesa's GL and against GL entry points that do nothing, which leaves the device's own
// share of the cost.
#include "bench/renderer/GLStub.h"
#include "foundation/AutoreleasePool.h"
#include "host/gl/GLSurface.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/GLStateCache.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/Program.h"
#include "renderer/gfx/Texture2D.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kite {
namespace renderer {
namespace {

// Measures device draws on one shared scene, once with real GL and once with the dispatch table
// swapped for no-op entries. Scene owns the context, the device's objects and a draw() that
// submits the whole state; the two benchmarks differ in the values they pass to it. The scene is
// fetched before the stub goes in, because its first use creates real GL objects. Leaving a
// benchmark function puts the saved table back.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_uv0;
attribute vec4 a_color;
uniform float u_alpha;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv0;
    v_color = vec4(a_color.rgb, a_color.a * u_alpha);
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() { gl_FragColor = texture2D(u_texture, v_uv) * v_color; }
)";

// One small triangle into a 16 x 16 offscreen target, with two textures to alternate.
class Scene {
public:
    Scene() {
        GLSurface::Options options;
        surface = GLSurface::create(options);
        if (!surface || !surface->makeCurrent()) {
            fprintf(stderr, "no headless OpenGL ES context\n");
            abort();
        }
        // Comes after the context is current and before the device is used, so no state cached
        // earlier is taken for that of this context.
        glStateCache::reset();
        device = DeviceGraphics::getInstance();
        frameBuffer = new FrameBuffer();
        frameBuffer->init(device, 16, 16);
        target = makeTexture(16);
        frameBuffer->setColorBuffer(target, 0);
        device->setFrameBuffer(frameBuffer);
        device->setViewport(0, 0, 16, 16);
        textures[0] = makeTexture(4);
        textures[1] = makeTexture(4);
        program = new Program();
        program->init(device, kVertexShader, kFragmentShader);
        program->link();
        // Five floats per vertex: x, y, u, v and a filler that is not copied. The triangle covers
        // half of the target.
        const float vertices[] = {-1, -1, 0, 0, 0, 1, -1, 1, 0, 0, -1, 1, 0, 1, 0};
        uint8_t data[3 * 20] = {};
        for (int v = 0; v < 3; ++v) {
            // A vertex is 20 bytes: 16 of position and uv, then 4 of colour. For v = 1, floats 5
            // to 8 (1, -1, 1, 0) go to byte 20, and bytes 36 to 39 become 255, opaque white.
            memcpy(data + v * 20, vertices + v * 5, 16);
            memset(data + v * 20 + 16, 255, 4);
        }
        buffer = new VertexBuffer();
        buffer->init(device, VertexFormat::PosUvColor, GL_STATIC_DRAW, data, sizeof(data), 3);
    }

    ~Scene() {
        // The device lets go of the frame buffer before the objects are released, and the objects
        // go before the device. The pool and the surface are members, so they end after this body.
        device->setFrameBuffer(nullptr);
        // The casts give the list one element type, which the loop needs to release unrelated
        // classes through Ref.
        for (Ref* object : {static_cast<Ref*>(buffer), static_cast<Ref*>(program), static_cast<Ref*>(textures[0]),
                            static_cast<Ref*>(textures[1]), static_cast<Ref*>(frameBuffer), static_cast<Ref*>(target)}) {
            object->release();
        }
        DeviceGraphics::destroy();
    }

    // Hands over the full state for each draw, changed or not, so both benchmarks make the same
    // five device calls.
    void draw(Texture2D* texture, float alpha) {
        device->setVertexBuffer(0, buffer, 0);
        device->setProgram(program);
        device->setTexture(textureName, texture, 0);
        device->setUniform(alphaName, alpha);
        device->draw(0, 3);
    }

    Texture2D* textures[2] = {};

private:
    // The caller owns the reference that new gives; the destructor releases it.
    Texture2D* makeTexture(uint16_t size) {
        auto* texture = new Texture2D();
        Texture::Options options;
        options.width = options.height = size;
        options.glFormat = options.glInternalFormat = GL_RGBA;
        texture->init(device, options);
        return texture;
    }

    // Declared first and so destroyed last: the context outlives the pool and whatever the pool
    // still holds.
    std::unique_ptr<GLSurface> surface;
    AutoreleasePool pool{"benchmark pool"};
    DeviceGraphics* device = nullptr;
    FrameBuffer* frameBuffer = nullptr;
    Texture2D* target = nullptr;
    Program* program = nullptr;
    VertexBuffer* buffer = nullptr;
    // Hashed once here, which keeps the hashing of names out of the measured draws.
    const uint64_t textureName = hashName("u_texture");
    const uint64_t alphaName = hashName("u_alpha");
};

// Built on first use and then shared by both benchmarks. The static is a plain pointer, so the
// scene is not destroyed at exit.
Scene& scene() {
    static Scene* shared = new Scene();
    return *shared;
}

using stub::GLStubbed;

void drawWithoutStateChange(benchmark::State& state) {
    Scene& s = scene();
    // One draw through real GL before the stub, so that the loop starts with this state already
    // set.
    s.draw(s.textures[0], 1.0f);
    GLStubbed stubbed(state.range(0) == 0);
    for (auto _ : state) s.draw(s.textures[0], 1.0f);
    state.SetLabel(state.range(0) == 0 ? "device only" : "with Mesa GL");
}

void drawWithTextureAndUniformChange(benchmark::State& state) {
    Scene& s = scene();
    GLStubbed stubbed(state.range(0) == 0);
    int frame = 0;
    for (auto _ : state) {
        // Even frames use texture 0 with alpha 1, odd ones texture 1 with alpha 0.5, so within the
        // loop both values differ from the draw before.
        s.draw(s.textures[frame & 1], (frame & 1) ? 0.5f : 1.0f);
        ++frame;
    }
    state.SetLabel(state.range(0) == 0 ? "device only" : "with Mesa GL");
}

BENCHMARK(drawWithoutStateChange)->Arg(0)->Arg(1);
BENCHMARK(drawWithTextureAndUniformChange)->Arg(0)->Arg(1);

}  // namespace
}  // namespace renderer
}  // namespace kite

BENCHMARK_MAIN();
