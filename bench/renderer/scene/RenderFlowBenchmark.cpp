// One frame of the render flow over 1,000 to 100,000 sprites: static or all moving, with
// one effect or four (each standing for a texture of its own, in runs of 64 sprites); and
// static but for a few sprites whose colour script writes in place each frame, or that move. Per frame
// it reports CPU time, draw calls, batches, bytes uploaded and the heap allocations made
// after warm-up, which should be none.
#include "bench/renderer/GLStub.h"
#include "renderer/scene/ModelBatcher.h"
#include "renderer/scene/NodeProxy.h"
#include "renderer/scene/RenderFlow.h"
#include "tools/render-scene/HeadlessStage.h"
#include "tools/render-scene/SceneBuilder.h"
#include "tests/support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace kite {
namespace tools {
namespace {

constexpr int kSize = 512;
constexpr int kWarmUpFrames = 3;
constexpr size_t kRunLength = 64;

// What a frame changes before it is rendered; its argument counts the frames.
using FrameChange = std::function<void(SceneBuilder&, const std::vector<renderer::NodeProxy*>&, size_t)>;

// With stubGL the GL entry points do nothing while the frames are measured: the runtime's
// own share of the frame.
void runFrames(benchmark::State& state, size_t sprites, size_t effectCount, const FrameChange& change,
               bool stubGL = false) {
    std::unique_ptr<HeadlessStage> stage = HeadlessStage::create(kSize, kSize, {0, 0, 0, 1});
    if (!stage) {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    std::vector<renderer::EffectBase*> effects;
    for (size_t i = 0; i < effectCount; ++i) effects.push_back(stage->makeEffect({1, 1, 1, 1}, false));
    {
        SceneBuilder builder;
        renderer::NodeProxy* root = builder.addNode(nullptr, SceneBuilder::NodeDesc());
        std::vector<renderer::NodeProxy*> nodes;
        nodes.reserve(sprites);
        for (size_t i = 0; i < sprites; ++i) {
            SceneBuilder::NodeDesc desc;
            desc.x = static_cast<float>(i % kSize);
            desc.y = static_cast<float>(i / kSize % kSize);
            renderer::NodeProxy* node = builder.addNode(root, desc);
            builder.addSprite(node, effects[i / kRunLength % effectCount], {-4, -4, 4, 4}, {255, 255, 255, 255});
            nodes.push_back(node);
        }
        HeadlessStage::FrameStats stats;
        for (int i = 0; i < kWarmUpFrames; ++i) stats = stage->renderFrame(root);

        size_t frames = 0;
        const size_t allocationsBefore = heapAllocationCount();
        {
            renderer::stub::GLStubbed stubbed(stubGL);
            for (auto _ : state) {
                if (change) change(builder, nodes, frames);
                stats = stage->renderFrame(root);
                ++frames;
            }
        }
        // Read before the counters below, whose map entries are allocations of their own.
        const size_t allocations = heapAllocationCount() - allocationsBefore;
        const double perFrame = frames > 0 ? 1.0 / static_cast<double>(frames) : 0;
        state.counters["draws"] = stats.drawCalls;
        state.counters["batches"] = static_cast<double>(stats.models);
        state.counters["uploadBytes"] = static_cast<double>(stats.uploadedBytes);
        state.counters["allocsPerFrame"] = static_cast<double>(allocations) * perFrame;
        // The batcher's models hold nodes: end their batches before the nodes go.
        stage->getRenderFlow()->getModelBatcher()->startFrame();
    }
}

void BM_RenderFlowFrame(benchmark::State& state) {
    const bool moving = state.range(1) != 0;
    FrameChange move;
    if (moving) {
        move = [](SceneBuilder& builder, const std::vector<renderer::NodeProxy*>& nodes, size_t frame) {
            const float offset = static_cast<float>(frame % 2);
            for (size_t i = 0; i < nodes.size(); ++i) {
                builder.moveNode(nodes[i], static_cast<float>(i % kSize) + offset,
                                 static_cast<float>(i / kSize % kSize));
            }
        };
    }
    runFrames(state, static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(2)), move);
}

// The changed of the nodes, spread evenly over them.
template <typename Change>
void forSpread(const std::vector<renderer::NodeProxy*>& nodes, size_t changed, const Change& change) {
    const size_t step = nodes.size() / changed;
    for (size_t i = 0; i < changed; ++i) change(i * step);
}

// Nothing moves; each frame a few sprites spread over the scene change colour in place.
void BM_RenderFlowRecolouredFrame(benchmark::State& state) {
    const auto changed = static_cast<size_t>(state.range(1));
    const FrameChange recolour = [changed](SceneBuilder& builder, const std::vector<renderer::NodeProxy*>& nodes,
                                           size_t frame) {
        const uint8_t shade = frame % 2 == 0 ? 128 : 255;
        forSpread(nodes, changed, [&](size_t i) { builder.recolourSprite(nodes[i], {shade, 255, 255, 255}); });
    };
    runFrames(state, static_cast<size_t>(state.range(0)), 1, recolour);
}

// Each frame a few sprites spread over the scene move, the others stay; without the GL
// driver's share.
void BM_RenderFlowFewMovedFrame(benchmark::State& state) {
    const auto changed = static_cast<size_t>(state.range(1));
    const FrameChange move = [changed](SceneBuilder& builder, const std::vector<renderer::NodeProxy*>& nodes,
                                       size_t frame) {
        const float offset = static_cast<float>(frame % 2);
        forSpread(nodes, changed, [&](size_t i) {
            builder.moveNode(nodes[i], static_cast<float>(i % kSize) + offset, static_cast<float>(i / kSize % kSize));
        });
    };
    runFrames(state, static_cast<size_t>(state.range(0)), 1, move, true);
}

BENCHMARK(BM_RenderFlowFrame)
    ->ArgNames({"sprites", "moving", "effects"})
    ->ArgsProduct({{1000, 10000, 50000, 100000}, {0, 1}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RenderFlowRecolouredFrame)
    ->ArgNames({"sprites", "recoloured"})
    ->ArgsProduct({{10000, 50000, 100000}, {1, 100}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RenderFlowFewMovedFrame)
    ->ArgNames({"sprites", "moved"})
    ->ArgsProduct({{10000, 50000, 100000}, {1, 100}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tools
}  // namespace kite

BENCHMARK_MAIN();
