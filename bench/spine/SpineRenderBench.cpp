// The skeleton renderer's frame on the benchmark skeleton (a root and 6 chains of 10 bones,
// 60 regions on one page): 100 and 500 skeletons, each frame the middleware manager's
// update (animation state, apply, world transform) and render (vertices, colours, indices
// and batches into the shared mesh buffers), without and with the GL upload of those
// buffers. Reports microseconds per skeleton-frame, batches per skeleton and heap
// allocations per frame after warm-up. scripts/bench-spine.sh runs it next to the runtime
// benchmark and the reference runtime's loop and prints the ratios.
#include "foundation/AutoreleasePool.h"
#include "host/gl/GLSurface.h"
#include "middleware/MiddlewareManager.h"
#include "middleware/Texture2D.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/Texture2D.h"
#include "renderer/scene/CustomAssembler.h"
#include "spine/integration/KiteAtlasAttachmentLoader.h"
#include "spine/integration/KiteTextureLoader.h"
#include "spine/integration/SkeletonAnimation.h"
#include "spine/integration/SpineHooks.h"
#include "spine/runtime/Atlas.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/SkeletonJson.h"
#include "tests/renderer/scene/NodePoolBuilder.h"
#include "tests/support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kite {
namespace {

middleware::Texture2D* pageTexture = nullptr;
middleware::Texture2D* resolveEveryPage(const char*) { return pageTexture; }

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(KITE_SPINE_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Everything a frame needs: a GL context and device, the page texture, the data, and
// one node with a custom assembler per skeleton.
class RenderWorld {
public:
    bool open(int skeletons) {
        surface = GLSurface::create(GLSurface::Options());
        if (!surface || !surface->makeCurrent()) return false;
        pool = std::make_unique<AutoreleasePool>("spine render bench pool");
        device = renderer::DeviceGraphics::getInstance();
        std::vector<uint8_t> white(4 * 4 * 4, 255);
        renderer::Texture::Options options;
        options.glInternalFormat = options.glFormat = 6408;
        options.images = {{white.data(), white.size()}};
        native = new renderer::Texture2D();
        native->init(device, options);
        pageTexture = new middleware::Texture2D();
        pageTexture->setNativeTexture(native);
        const std::string atlasText = fixture("benchmark.atlas");
        spine::setAtlasTextureResolver(resolveEveryPage);
        atlas = new spine::Atlas(atlasText.data(), static_cast<int>(atlasText.size()), "", &textureLoader);
        spine::setAtlasTextureResolver(nullptr);
        loader = new spine::KiteAtlasAttachmentLoader(atlas);
        spine::SkeletonJson reader(loader);
        data = reader.readSkeletonData(fixture("benchmark.json").c_str());
        if (data == nullptr) return false;
        effect = new renderer::EffectVariant();
        const size_t unit = nodes.addUnit(static_cast<size_t>(skeletons));
        for (int i = 0; i < skeletons; ++i) {
            renderer::NodeProxy* node = nodes.addNode(unit);
            auto* assembler = new renderer::CustomAssembler();
            node->setAssembler(assembler);
            assembler->release();
            auto* animation = new spine::SkeletonAnimation();
            animation->initWithSkeleton(new spine::Skeleton(data), true);
            animation->bindNodeProxy(node);
            animation->setEffect(effect);
            animation->setAnimation(0, "loop", true);
            animations.push_back(animation);
            assemblers.push_back(assembler);
        }
        return true;
    }
    RenderWorld() = default;
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;
    ~RenderWorld() {
        for (spine::SkeletonAnimation* animation : animations) animation->release();
        middleware::MiddlewareManager::destroyInstance();
        delete data;
        delete atlas;
        delete loader;
        if (effect != nullptr) effect->release();
        if (pageTexture != nullptr) pageTexture->release();
        pageTexture = nullptr;
        if (native != nullptr) native->release();
        pool.reset();
        if (device != nullptr) renderer::DeviceGraphics::destroy();
    }
    // One frame of the manager's passes, as the render flow runs them.
    void frame() {
        middleware::MiddlewareManager* manager = middleware::MiddlewareManager::getInstance();
        manager->update(1.0f / 60);
        manager->render(1.0f / 60);
    }
    size_t batches() const {
        size_t total = 0;
        for (const renderer::CustomAssembler* assembler : assemblers) total += assembler->getIACount();
        return total;
    }

    std::unique_ptr<GLSurface> surface;
    std::unique_ptr<AutoreleasePool> pool;
    renderer::DeviceGraphics* device = nullptr;
    renderer::Texture2D* native = nullptr;
    spine::KiteTextureLoader textureLoader;
    spine::Atlas* atlas = nullptr;
    spine::AttachmentLoader* loader = nullptr;
    spine::SkeletonData* data = nullptr;
    renderer::EffectVariant* effect = nullptr;
    renderer::test::NodePoolBuilder nodes;
    std::vector<spine::SkeletonAnimation*> animations;
    std::vector<renderer::CustomAssembler*> assemblers;
};

using renderer::GLString;

#define KITE_GL_NOOP(ret, name, params, args) \
    ret GL_APIENTRY noop##name params { return ret(); }
KITE_GL_FUNCTIONS(KITE_GL_NOOP)
#undef KITE_GL_NOOP

// Swaps in GL entry points that do nothing while it lives, which leaves the writes into
// the buffers without their upload.
class GLStubbed {
public:
    explicit GLStubbed(bool stub) : _saved(renderer::gl) {
        if (!stub) return;
#define KITE_GL_NOOP_ENTRY(ret, name, params, args) renderer::gl.name = &noop##name;
        KITE_GL_FUNCTIONS(KITE_GL_NOOP_ENTRY)
#undef KITE_GL_NOOP_ENTRY
    }
    ~GLStubbed() { renderer::gl = _saved; }

private:
    renderer::GLDispatch _saved;
};

void SpineRender(benchmark::State& state, bool upload) {
    const int skeletons = static_cast<int>(state.range(0));
    RenderWorld world;
    if (!world.open(skeletons)) {
        state.SkipWithError("no GL context or the benchmark skeleton did not load");
        return;
    }
    for (int i = 0; i < 60; ++i) world.frame();
    GLStubbed stubbed(!upload);
    size_t allocations = 0;
    size_t frames = 0;
    for (auto _ : state) {
        const size_t before = heapAllocationCount();
        world.frame();
        allocations += heapAllocationCount() - before;
        ++frames;
    }
    state.counters["us_per_skeleton_frame"] = benchmark::Counter(
        static_cast<double>(skeletons) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["batches_per_skeleton"] = static_cast<double>(world.batches()) / skeletons;
    state.counters["allocations_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

BENCHMARK_CAPTURE(SpineRender, buffers, false)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SpineRender, buffers_and_upload, true)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kite

BENCHMARK_MAIN();
