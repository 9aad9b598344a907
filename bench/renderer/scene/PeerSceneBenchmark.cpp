// The browser peer's sprite scene (shared/peers/pixi) through the render flow: a 750 x 1334
// target, N textured 64 x 64 quads with the peer's seeded position, rotation, scale 0.5 to 1.5
// and opacity 0.5 to 1; one texture, eight frames of one atlas, or eight separate textures;
// static, or every sprite moving and turning every frame with the peer's update loop.
// Each case gives three figures: "cpu" (the GL entry points do nothing: the runtime's own
// cost), "finish" (real GL, glFinish at the end of the frame) and "discard" (the same with
// GL_RASTERIZER_DISCARD, so everything but fill). "direct" is the limit of this GL: a minimal
// loop drawing the same quads from one buffer with one program and one draw.
// Counters: draws, uploadBytes, allocsPerFrame (malloc calls of the whole process after
// warm-up, the driver's included) and renderMs: the part of the frame spent in the render
// flow, without the move loop that stands in for the game's script. Run with
// scripts/bench-peer-scene.sh.
#include "bench/renderer/GLStub.h"
#include "renderer/scene/ModelBatcher.h"
#include "renderer/scene/NodeProxy.h"
#include "renderer/scene/RenderFlow.h"
#include "tests/support/CountingMalloc.h"
#include "tools/render-scene/HeadlessStage.h"
#include "tools/render-scene/SceneBuilder.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

namespace kite {
namespace tools {
namespace {

constexpr int kWidth = 750;
constexpr int kHeight = 1334;
constexpr int kTile = 64;
constexpr int kWarmUpFrames = 5;
constexpr float kPi = 3.14159265358979f;

enum Textures : int { TEX1 = 0, ATLAS8 = 1, SEP8 = 2 };
enum Figure : int { CPU = 0, FINISH = 1, DISCARD = 2 };

// The peer's generator, so both place the same sprites.
class Mulberry32 {
public:
    explicit Mulberry32(uint32_t seed) : _a(seed) {}
    float next() {
        _a += 0x6D2B79F5u;
        uint32_t t = _a;
        t = (t ^ (t >> 15)) * (1u | t);
        t = (t + ((t ^ (t >> 7)) * (61u | t))) ^ t;
        return static_cast<float>(static_cast<double>(t ^ (t >> 14)) / 4294967296.0);
    }

private:
    uint32_t _a;
};

// Tile i: a rounded-off square of the peer's i-th colour with a light ring, transparent
// around it, written at (ox, oy) of an image stride pixels wide.
void drawTile(std::vector<uint8_t>& image, int stride, int ox, int oy, int i) {
    static const uint8_t colours[8][3] = {{230, 25, 75},  {60, 180, 75},  {255, 225, 25}, {67, 99, 216},
                                          {245, 130, 49}, {145, 30, 180}, {70, 240, 240}, {240, 50, 230}};
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const bool inside = x >= 4 && x < 60 && y >= 4 && y < 60;
            const bool ring = r > 16 && r < 20;
            uint8_t* p = &image[(static_cast<size_t>(oy + y) * stride + ox + x) * 4];
            p[0] = ring ? 255 : colours[i % 8][0];
            p[1] = ring ? 255 : colours[i % 8][1];
            p[2] = ring ? 255 : colours[i % 8][2];
            p[3] = inside ? 255 : 0;
        }
    }
}

struct SpriteMotion {
    SceneBuilder::Slot slot;
    float x, y, rotation, vx, vy, vr;
};

// The peer's scene on a headless stage.
class PeerScene {
public:
    PeerScene(HeadlessStage* stage, size_t count, Textures kind) : _stage(stage) {
        std::vector<renderer::EffectBase*> effects;
        std::vector<SceneBuilder::UvRect> frames(1, SceneBuilder::UvRect{0, 0, 1, 1});
        if (kind == TEX1) {
            std::vector<uint8_t> image(kTile * kTile * 4);
            drawTile(image, kTile, 0, 0, 0);
            effects.push_back(stage->makeTexturedEffect(stage->makeTexture(kTile, kTile, image)));
        } else if (kind == ATLAS8) {
            std::vector<uint8_t> image(4 * kTile * 2 * kTile * 4);
            frames.clear();
            for (int i = 0; i < 8; ++i) {
                drawTile(image, 4 * kTile, i % 4 * kTile, i / 4 * kTile, i);
                const float u = static_cast<float>(i % 4) / 4, v = static_cast<float>(i / 4) / 2;
                frames.push_back({u, v, u + 0.25f, v + 0.5f});
            }
            effects.push_back(stage->makeTexturedEffect(stage->makeTexture(4 * kTile, 2 * kTile, image)));
        } else {
            for (int i = 0; i < 8; ++i) {
                std::vector<uint8_t> image(kTile * kTile * 4);
                drawTile(image, kTile, 0, 0, i);
                effects.push_back(stage->makeTexturedEffect(stage->makeTexture(kTile, kTile, image)));
            }
        }
        _root = _builder.addNode(nullptr, SceneBuilder::NodeDesc());
        Mulberry32 random(12345);
        _sprites.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            SceneBuilder::NodeDesc desc;
            desc.x = random.next() * kWidth;
            desc.y = random.next() * kHeight;
            desc.rotation = random.next() * 360.0f;
            desc.scaleX = desc.scaleY = 0.5f + random.next();
            desc.opacity = static_cast<uint8_t>(255.0f * (0.5f + random.next() * 0.5f));
            SpriteMotion motion{{}, desc.x, desc.y, desc.rotation, 0, 0, 0};
            motion.vx = (random.next() - 0.5f) * 4;
            motion.vy = (random.next() - 0.5f) * 4;
            motion.vr = (random.next() - 0.5f) * 0.1f * 180.0f / kPi;
            renderer::NodeProxy* node = _builder.addNode(_root, desc);
            motion.slot = _builder.slotOf(node);
            const float half = kTile / 2.0f;
            _builder.addSprite(node, effects[i % effects.size()], {-half, -half, half, half},
                               {255, 255, 255, 255}, frames[i % frames.size()]);
            _sprites.push_back(motion);
        }
    }

    ~PeerScene() {
        // The batcher's models hold nodes: end their batches before the nodes go.
        _stage->getRenderFlow()->getModelBatcher()->startFrame();
    }

    // The peer's move loop: bounce off the edges, turn a little. Like script, it writes
    // each node's slot through the unit arrays it holds, not through the node objects.
    void update() {
        for (SpriteMotion& s : _sprites) {
            float x = s.x + s.vx, y = s.y + s.vy;
            if (x < 0 || x > kWidth) s.vx = -s.vx, x = s.x + s.vx;
            if (y < 0 || y > kHeight) s.vy = -s.vy, y = s.y + s.vy;
            s.x = x, s.y = y;
            s.rotation += s.vr;
            SceneBuilder::placeSlot(s.slot, x, y, s.rotation);
        }
    }

    HeadlessStage::FrameStats render() { return _stage->renderFrame(_root); }

private:
    HeadlessStage* _stage;
    SceneBuilder _builder;
    renderer::NodeProxy* _root = nullptr;
    std::vector<SpriteMotion> _sprites;
};

using renderer::stub::GLStubbed;

void setFigureLabel(benchmark::State& state, Figure figure) {
    static const char* const names[] = {"cpu", "finish", "discard"};
    state.SetLabel(names[figure]);
}

void BM_PeerScene(benchmark::State& state) {
    const size_t sprites = static_cast<size_t>(state.range(0));
    const bool moving = state.range(1) != 0;
    const auto kind = static_cast<Textures>(state.range(2));
    const auto figure = static_cast<Figure>(state.range(3));
    std::unique_ptr<HeadlessStage> stage = HeadlessStage::create(kWidth, kHeight, {0.125f, 0.1875f, 0.25f, 1});
    if (!stage) {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    {
        PeerScene scene(stage.get(), sprites, kind);
        if (figure == DISCARD) glEnable(GL_RASTERIZER_DISCARD);
        HeadlessStage::FrameStats stats;
        for (int i = 0; i < kWarmUpFrames; ++i) {
            if (moving) scene.update();
            stats = scene.render();
            glFinish();
        }
        // KITE_PEER_SCENE_PNG=folder: each case's first frame as a picture, to check the scene.
        if (const char* folder = std::getenv("KITE_PEER_SCENE_PNG")) {
            stage->writePng(std::string(folder) + "/" + std::to_string(sprites) + (moving ? "-moving-" : "-static-") +
                            std::to_string(kind) + "-" + std::to_string(figure) + ".png");
        }
        size_t frames = 0;
        std::chrono::steady_clock::duration rendering{};
        const size_t allocationsBefore = mallocCallCount();
        {
            GLStubbed stubbed(figure == CPU);
            for (auto _ : state) {
                if (moving) scene.update();
                const auto renderStart = std::chrono::steady_clock::now();
                stats = scene.render();
                if (figure != CPU) glFinish();
                rendering += std::chrono::steady_clock::now() - renderStart;
                ++frames;
            }
        }
        const size_t allocations = mallocCallCount() - allocationsBefore;
        glDisable(GL_RASTERIZER_DISCARD);
        const double perFrame = frames > 0 ? 1.0 / static_cast<double>(frames) : 0;
        state.counters["draws"] = stats.drawCalls;
        state.counters["uploadBytes"] = static_cast<double>(stats.uploadedBytes);
        state.counters["allocsPerFrame"] = static_cast<double>(allocations) * perFrame;
        state.counters["renderMs"] = std::chrono::duration<double, std::milli>(rendering).count() * perFrame;
    }
    setFigureLabel(state, figure);
}

BENCHMARK(BM_PeerScene)
    ->ArgNames({"sprites", "moving", "tex", "figure"})
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}, {TEX1, ATLAS8, SEP8}, {CPU, FINISH, DISCARD}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The largest scene only in the peer's own case (one texture, the CPU's part of the frame).
BENCHMARK(BM_PeerScene)
    ->ArgNames({"sprites", "moving", "tex", "figure"})
    ->ArgsProduct({{100000}, {0, 1}, {TEX1}, {CPU}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

const char* const kDirectVertex = R"(#version 300 es
in vec2 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform vec2 u_scale;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position * u_scale - 1.0, 0.0, 1.0);
}
)";

const char* const kDirectFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

struct DirectVertex {
    float x, y, u, v;
    uint8_t color[4];
};

// The same quads with nothing between the loop and GL: world corners written straight
// into one client array, one upload into one buffer, one program, one texture, one draw.
void BM_DirectGL(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    const bool moving = state.range(1) != 0;
    const auto figure = static_cast<Figure>(state.range(3));
    GLSurface::Options options;
    options.width = kWidth;
    options.height = kHeight;
    std::unique_ptr<GLSurface> surface = GLSurface::create(options);
    if (!surface || !surface->makeCurrent()) {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    GLuint target = 0, frameBuffer = 0, texture = 0, buffers[2] = {};
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, kWidth, kHeight);
    std::vector<uint8_t> image(kTile * kTile * 4);
    drawTile(image, kTile, 0, 0, 0);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTile, kTile, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kDirectVertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kDirectFragment));
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_uv");
    glBindAttribLocation(program, 2, "a_color");
    glLinkProgram(program);
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "u_scale"), 2.0f / kWidth, 2.0f / kHeight);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glGenBuffers(2, buffers);
    std::vector<uint32_t> indices(count * 6);
    for (uint32_t q = 0; q < count; ++q) {
        const uint32_t quad[6] = {0, 1, 2, 1, 3, 2};
        for (int k = 0; k < 6; ++k) indices[q * 6 + k] = 4 * q + quad[k];
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    const GLsizei stride = sizeof(DirectVertex);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(16));

    Mulberry32 random(12345);
    std::vector<float> motion(count * 8);
    for (size_t i = 0; i < count; ++i) {
        float* m = &motion[i * 8];
        m[0] = random.next() * kWidth, m[1] = random.next() * kHeight, m[2] = random.next() * 2 * kPi;
        m[3] = (0.5f + random.next()) * kTile / 2, m[4] = 0.5f + random.next() * 0.5f;
        m[5] = (random.next() - 0.5f) * 4, m[6] = (random.next() - 0.5f) * 4, m[7] = (random.next() - 0.5f) * 0.1f;
    }
    std::vector<DirectVertex> vertices(count * 4);
    const auto fill = [&] {
        for (size_t i = 0; i < count; ++i) {
            float* m = &motion[i * 8];
            if (moving) {
                float x = m[0] + m[5], y = m[1] + m[6];
                if (x < 0 || x > kWidth) m[5] = -m[5], x = m[0] + m[5];
                if (y < 0 || y > kHeight) m[6] = -m[6], y = m[1] + m[6];
                m[0] = x, m[1] = y, m[2] += m[7];
            }
            const float c = std::cos(m[2]) * m[3], s = std::sin(m[2]) * m[3];
            const uint8_t alpha = static_cast<uint8_t>(255 * m[4]);
            const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
            for (int k = 0; k < 4; ++k) {
                DirectVertex& v = vertices[i * 4 + k];
                v.x = m[0] + c * corners[k][0] - s * corners[k][1];
                v.y = m[1] + s * corners[k][0] + c * corners[k][1];
                v.u = (corners[k][0] + 1) / 2, v.v = (corners[k][1] + 1) / 2;
                v.color[0] = v.color[1] = v.color[2] = 255, v.color[3] = alpha;
            }
        }
    };
    const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(DirectVertex));
    fill();
    glBufferData(GL_ARRAY_BUFFER, bytes, vertices.data(), GL_STREAM_DRAW);
    if (figure == DISCARD) glEnable(GL_RASTERIZER_DISCARD);
    size_t frames = 0;
    const size_t allocationsBefore = mallocCallCount();
    for (auto _ : state) {
        glClearColor(0.125f, 0.1875f, 0.25f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (moving) {
            fill();
            glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT, nullptr);
        glFinish();
        ++frames;
    }
    const size_t allocations = mallocCallCount() - allocationsBefore;
    glDisable(GL_RASTERIZER_DISCARD);
    state.counters["draws"] = 1;
    state.counters["uploadBytes"] = moving ? static_cast<double>(bytes) : 0;
    state.counters["allocsPerFrame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    setFigureLabel(state, figure);
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
    glDeleteTextures(1, &texture);
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteTextures(1, &target);
}

BENCHMARK(BM_DirectGL)
    ->ArgNames({"sprites", "moving", "tex", "figure"})
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}, {TEX1}, {FINISH, DISCARD}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tools
}  // namespace kite

BENCHMARK_MAIN();
