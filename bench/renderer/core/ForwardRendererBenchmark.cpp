// The CPU cost of one forward-rendered frame of many small models of one effect through
// Mesa's GL into an offscreen target: draw items, stage sorting, program lookup, uniform
// and state setup per pass. Run: build/bench/renderer_forward_benchmark.
#include "foundation/AutoreleasePool.h"
#include "foundation/RefVector.h"
#include "host/gl/GLSurface.h"
#include "renderer/core/Camera.h"
#include "renderer/core/Effect.h"
#include "renderer/core/ForwardRenderer.h"
#include "renderer/core/Model.h"
#include "renderer/core/Pass.h"
#include "renderer/core/Scene.h"
#include "renderer/core/Technique.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/RenderBuffer.h"
#include "renderer/gfx/Texture2D.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <memory>

namespace kite {
namespace renderer {
namespace {

// Renders frames of many models that share one quad and one effect, from scene submission to
// finished GL work. Each run builds its own target, renderer, effect, models and camera, then
// tears them down together with the device; only the GL surface is kept between runs. Names tie
// the parts together: the pass, its stage and its property repeat strings used by the program
// template, the camera and the shader.
const char* const kVertexShader = R"(
attribute vec2 a_position;
uniform mat4 kt_matViewProj;
uniform mat4 kt_matWorld;
void main() { gl_Position = kt_matViewProj * kt_matWorld * vec4(a_position, 0.0, 1.0); }
)";

const char* const kFragmentShader = R"(
precision mediump float;
uniform vec4 color;
void main() { gl_FragColor = color; }
)";

// 20 bytes, four floats and four colour bytes, for VertexFormat::PosUvColor. The vertex shader
// reads only the position.
struct Vertex {
    float x, y, u, v;
    uint8_t rgba[4];
};

// The static is initialised by the first call, so the context is made once and serves later runs
// too. Without a context the process exits, so callers always get a valid reference.
GLSurface& surface() {
    static std::unique_ptr<GLSurface> made = [] {
        GLSurface::Options options;
        std::unique_ptr<GLSurface> created = GLSurface::create(options);
        if (!created || !created->makeCurrent()) {
            fprintf(stderr, "no headless OpenGL ES context\n");
            exit(1);
        }
        return created;
    }();
    return *made;
}

void BM_ForwardRenderFrame(benchmark::State& state) {
    // Called for its effect: the context has to be current before the device is created and used.
    surface();
    AutoreleasePool pool("benchmark pool");
    DeviceGraphics* device = DeviceGraphics::getInstance();

    auto* colour = new Texture2D();
    Texture::Options options;
    options.width = options.height = 64;
    options.glInternalFormat = options.glFormat = GL_RGBA;
    colour->init(device, options);
    auto* depth = new RenderBuffer();
    depth->init(device, GL_DEPTH24_STENCIL8, 64, 64);
    auto* target = new FrameBuffer();
    target->init(device, 64, 64);
    target->setColorBuffer(colour, 0);
    target->setDepthStencilBuffer(depth);

    std::vector<ProgramLib::Template> templates(1);
    // The pass below is built with this same name, which links it to these two shaders.
    templates[0].name = "unlit";
    templates[0].vert = kVertexShader;
    templates[0].frag = kFragmentShader;
    auto* renderer = new ForwardRenderer();
    renderer->init(device, templates, nullptr);

    auto* pass = new Pass("unlit", nullptr);
    // Has to be one of the stages set on the camera below.
    pass->setStage("opaque");
    const float red[4] = {1, 0, 0, 1};
    // One FLOAT4 under the name of the fragment shader's uniform.
    pass->setProperty("color", Technique::Parameter("color", Technique::Parameter::Type::FLOAT4, red, 1));
    Vector<Pass> passes;
    passes.pushBack(pass);
    // Drops the reference from new; the vector keeps its own. The technique and the camera follow
    // the same pattern once handed over.
    pass->release();
    auto* technique = new Technique("main", passes);
    Vector<Technique> techniques;
    techniques.pushBack(technique);
    technique->release();
    auto* effect = new Effect();
    effect->init(techniques);

    // Two triangles forming a square 0.2 wide around the origin, six vertices without an index
    // buffer.
    const Vertex quad[6] = {{-0.1f, -0.1f, 0, 0, {255, 255, 255, 255}}, {0.1f, -0.1f, 1, 0, {255, 255, 255, 255}},
                            {0.1f, 0.1f, 1, 1, {255, 255, 255, 255}},   {-0.1f, -0.1f, 0, 0, {255, 255, 255, 255}},
                            {0.1f, 0.1f, 1, 1, {255, 255, 255, 255}},   {-0.1f, 0.1f, 0, 1, {255, 255, 255, 255}}};
    InputAssembler ia;
    ia.setVertexBuffer(VertexBuffer::create(device, VertexFormat::PosUvColor, GL_STATIC_DRAW, quad, sizeof(quad), 6));
    // The scene is given pointers to these models, so the container must not be resized or cleared
    // while frames are rendered.
    std::deque<Model> models(static_cast<size_t>(state.range(0)));
    for (Model& model : models) {
        model.setInputAssembler(ia);
        model.setEffect(effect);
    }

    Scene scene;
    auto* camera = new Camera();
    camera->setType(1);
    camera->setFrameBuffer(target);
    camera->setStages({"opaque", "transparent"});
    scene.addCamera(camera);
    camera->release();

    for (auto _ : state) {
        // Starts the count again for each frame, so the "draws" counter holds the last frame's
        // draws and not the sum of the run.
        device->resetDrawCalls();
        // The models are submitted again for each frame, inside the timed loop, so this cost is
        // part of the result.
        for (Model& model : models) scene.addModel(&model);
        renderer->render(scene, 0.016f);
        // Makes Mesa complete the frame's work within the iteration that issued it.
        glFinish();
    }
    state.counters["draws"] = device->getDrawCalls();

    // The models go before the effect they use, and the pool is emptied before the device is
    // destroyed.
    models.clear();
    effect->release();
    renderer->release();
    target->release();
    colour->release();
    depth->release();
    pool.clear();
    DeviceGraphics::destroy();
}

BENCHMARK(BM_ForwardRenderFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace renderer
}  // namespace kite

BENCHMARK_MAIN();
