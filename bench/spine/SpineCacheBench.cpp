// Cache-mode skeletons on the benchmark skeleton (a root and 6 chains of 10 bones, 60 regions
// on one page): 100 and 1,000 players sharing one cache of "loop", each frame the middleware
// manager's update and render into the mesh buffers once every frame is baked (microseconds
// per skeleton-frame, heap allocations per frame); the baking of the whole animation
// (microseconds per baked frame) and the memory its frames hold per cached second.
// scripts/bench-spine.sh runs it next to the real-time renderer and the reference runtime.
#include "SpineRenderWorld.h"

#include "spine/integration/SkeletonCache.h"
#include "spine/integration/SkeletonCacheMgr.h"

#include <benchmark/benchmark.h>

namespace kite {
namespace {

using bench::GLStubbed;
using bench::RenderWorld;
using spine::SkeletonCache;

void SpineCachePlayback(benchmark::State& state) {
    const int skeletons = static_cast<int>(state.range(0));
    RenderWorld world;
    if (!world.open(skeletons, RenderWorld::Mode::SharedCache)) {
        state.SkipWithError("no GL context or the benchmark skeleton did not load");
        return;
    }
    // Two passes of the 1 s loop: every frame is baked.
    for (int i = 0; i < 130; ++i) world.frame();
    GLStubbed stubbed(true);
    world.measureFrames(state, skeletons);
}

size_t frameBytes(const SkeletonCache::CachedFrame& frame) {
    return sizeof(frame) + frame.bones.capacity() * sizeof(Mat4) +
           frame.colors.capacity() * sizeof(SkeletonCache::CachedColor) +
           frame.segments.capacity() * sizeof(SkeletonCache::CachedSegment) + frame.vertexBuffer.getCapacity() +
           frame.indexBuffer.getCapacity();
}

void SpineCacheBaking(benchmark::State& state) {
    RenderWorld world;
    if (!world.open(0, RenderWorld::Mode::DataOnly)) {
        state.SkipWithError("no GL context or the benchmark skeleton did not load");
        return;
    }
    SkeletonCache* cache = spine::SkeletonCacheMgr::getInstance()->buildSkeletonCache(bench::kBenchmarkUuid);
    SkeletonCache::CachedAnimation* loop = cache->getCachedAnimation("loop");
    if (loop == nullptr) {
        state.SkipWithError("the benchmark skeleton has no animation \"loop\"");
        return;
    }
    size_t baked = 0;
    for (auto _ : state) {
        cache->clearCachedAnimation("loop");
        cache->cacheFramesUpTo("loop", -1);
        baked += loop->getFrameCount();
    }
    size_t bytes = 0;
    for (size_t i = 0; i < loop->getFrameCount(); ++i) bytes += frameBytes(*loop->getFrame(static_cast<int>(i)));
    state.counters["us_per_baked_frame"] =
        benchmark::Counter(static_cast<double>(baked) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frames"] = static_cast<double>(loop->getFrameCount());
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(loop->getFrameCount());
    state.counters["bytes_per_cached_second"] = static_cast<double>(bytes) / loop->totalTime;
}

BENCHMARK(SpineCachePlayback)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SpineCacheBaking)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kite

BENCHMARK_MAIN();
