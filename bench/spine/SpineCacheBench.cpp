// Cache-mode skeletons on the benchmark skeleton (a root and 6 chains of 10 bones, 60 regions
// on one page): 100 and 1,000 players sharing one cache of "loop", each frame the middleware
// manager's update and render into the mesh buffers once every frame is baked (microseconds
// per skeleton-frame, heap allocations per frame); the baking of the whole animation
// (microseconds per baked frame) and the memory its frames hold per cached second; and the
// baking taken in turns with real-time frames of 100 skeletons, in step and out of step,
// pair by pair in one process.
// scripts/bench-spine.sh runs it next to the real-time renderer and the reference runtime.
#include "SpineRenderWorld.h"
#include "SpineWorkload.h"

#include "spine/integration/SkeletonCache.h"
#include "spine/integration/SkeletonCacheMgr.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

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

// The cache of the recorded benchmark skeleton and its record of "loop"; null, with the
// benchmark skipped, when the data was not recorded or has no such animation.
SkeletonCache::CachedAnimation* loopOfRecordedCache(benchmark::State& state, SkeletonCache** cache) {
    *cache = spine::SkeletonCacheMgr::getInstance()->buildSkeletonCache(bench::kBenchmarkUuid);
    SkeletonCache::CachedAnimation* loop = *cache != nullptr ? (*cache)->getCachedAnimation("loop") : nullptr;
    if (loop == nullptr) state.SkipWithError("the benchmark skeleton has no animation \"loop\"");
    return loop;
}

// Bakes the whole animation afresh; returns the number of frames baked.
size_t bakeAgain(SkeletonCache* cache, const SkeletonCache::CachedAnimation& loop) {
    cache->clearCachedAnimation("loop");
    cache->cacheFramesUpTo("loop", -1);
    return loop.getFrameCount();
}

void SpineCacheBaking(benchmark::State& state) {
    RenderWorld world;
    if (!world.open(0, RenderWorld::Mode::DataOnly)) {
        state.SkipWithError("no GL context or the benchmark skeleton did not load");
        return;
    }
    SkeletonCache* cache = nullptr;
    SkeletonCache::CachedAnimation* loop = loopOfRecordedCache(state, &cache);
    if (loop == nullptr) return;
    size_t baked = 0;
    for (auto _ : state) baked += bakeAgain(cache, *loop);
    // Every byte of the arena's blocks, the frame records and what no frame took included.
    const size_t bytes = loop->getHeldBytes();
    state.counters["us_per_baked_frame"] =
        benchmark::Counter(static_cast<double>(baked) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frames"] = static_cast<double>(loop->getFrameCount());
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(loop->getFrameCount());
    state.counters["bytes_per_cached_second"] = static_cast<double>(bytes) / loop->totalTime;
}

// The baking of the whole animation and kRealTimeFrames real-time frames of 100 skeletons
// playing the same data, taken in turns in one process: the ratio of a baked frame to a
// real-time skeleton-frame at one machine speed, which moves by more than that between
// benchmarks. Each pair is a millisecond or so, so both halves of a pair see the machine
// alike; a burst of the machine's other work falls on few pairs, and the median of the
// pairs' ratios leaves those out. The clearing of the last bake is not timed: it is the
// end of that bake's frames, not part of baking. In step, 99 of every 100 skeletons take
// the values their timelines interpolated for the first at the same time, which no baked
// frame can (each is a time of its own): the figure to hold a bake to is out of step, where
// every real-time skeleton interpolates its own keys, as in a game.
constexpr int kBakingSkeletons = 100;
constexpr int kRealTimeFrames = 4;

double medianOf(std::vector<double>* values) {
    if (values->empty()) return 0;
    const auto middle = values->begin() + static_cast<std::ptrdiff_t>(values->size() / 2);
    std::nth_element(values->begin(), middle, values->end());
    return *middle;
}

void SpineBakingOverRealTime(benchmark::State& state, float stagger) {
    RenderWorld world;
    if (!world.open(kBakingSkeletons, RenderWorld::Mode::RealTimeRecorded, stagger)) {
        state.SkipWithError("no GL context or the benchmark skeleton did not load");
        return;
    }
    SkeletonCache* cache = nullptr;
    SkeletonCache::CachedAnimation* loop = loopOfRecordedCache(state, &cache);
    if (loop == nullptr) return;
    // Warmed with the driver in place: the mesh buffers make their GL buffers then.
    for (int i = 0; i < 60; ++i) world.frame();
    GLStubbed stubbed(true);
    constexpr double kRealTimeSkeletonFrames = static_cast<double>(kRealTimeFrames) * kBakingSkeletons;
    std::vector<double> bakedUs, realTimeUs, ratios;
    for (auto _ : state) {
        state.PauseTiming();
        cache->clearCachedAnimation("loop");
        state.ResumeTiming();
        const double bakingSeconds = bench::secondsOf([&] { cache->cacheFramesUpTo("loop", -1); });
        const double realTimeSeconds = bench::secondsOf([&] {
            for (int i = 0; i < kRealTimeFrames; ++i) world.frame();
        });
        bakedUs.push_back(bakingSeconds * 1e6 / static_cast<double>(loop->getFrameCount()));
        realTimeUs.push_back(realTimeSeconds * 1e6 / kRealTimeSkeletonFrames);
        ratios.push_back(bakedUs.back() / realTimeUs.back());
    }
    state.counters["us_per_baked_frame"] = medianOf(&bakedUs);
    state.counters["real_time_us_per_skeleton_frame"] = medianOf(&realTimeUs);
    state.counters["baking_over_real_time"] = medianOf(&ratios);
    state.counters["pairs"] = static_cast<double>(ratios.size());
}

BENCHMARK(SpineCachePlayback)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SpineCacheBaking)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SpineBakingOverRealTime, in_step, 0.0f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SpineBakingOverRealTime, out_of_step, bench::kOutOfStepStagger)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kite

BENCHMARK_MAIN();
