// The skeleton renderer's frame on the benchmark skeleton (a root and 6 chains of 10 bones,
// 60 regions on one page): 100, 500 and 1,000 skeletons, each frame the middleware manager's
// update (animation state, apply, world transform) and render (vertices, colours, indices
// and batches into the shared mesh buffers), without and with the GL upload of those
// buffers; and 100 skeletons out of step, as in a game. Reports microseconds per
// skeleton-frame, batches per skeleton and heap allocations per frame after warm-up; the
// update and the render of the same frame timed apart; then the same frame in turns with the runtime loop of spine_runtime_bench on as many skeletons,
// and the ratio of the two. scripts/bench-spine.sh runs it next to the runtime benchmark and
// the reference runtime's loop and prints the ratios.
#include "SpineRenderWorld.h"
#include "SpineWorkload.h"

#include <benchmark/benchmark.h>

namespace kite {
namespace {

using bench::GLStubbed;
using bench::RenderWorld;
using bench::secondsOf;

// The world opened in real time and past its warm-up frames, whose GL buffers are made by
// then; false, with the benchmark skipped, without a GL context or the skeleton.
bool openWarmed(RenderWorld& world, benchmark::State& state, int skeletons, float stagger) {
    if (!world.open(skeletons, RenderWorld::Mode::RealTime, stagger)) {
        state.SkipWithError("no GL context or the benchmark skeleton did not load");
        return false;
    }
    for (int i = 0; i < 60; ++i) world.frame();
    return true;
}

void SpineRender(benchmark::State& state, bool upload, float stagger) {
    const int skeletons = static_cast<int>(state.range(0));
    RenderWorld world;
    if (!openWarmed(world, state, skeletons, stagger)) return;
    GLStubbed stubbed(!upload);
    world.measureFrames(state, skeletons);
}

// The renderer's frame (buffers only) and the runtime loop's on as many skeletons, in
// blocks of kBlockFrames taken in turn: the machine's speed drifts over the seconds between
// two separate benchmarks by more than the renderer adds, so the ratio is taken from blocks
// milliseconds apart.
constexpr int kBlockFrames = 60;

void SpineRenderOverLoop(benchmark::State& state, float stagger) {
    const int skeletons = static_cast<int>(state.range(0));
    RenderWorld world;
    bench::SpineWorkload loop;
    if (!world.open(skeletons, RenderWorld::Mode::RealTime, stagger) ||
        !loop.load(KITE_SPINE_FIXTURES "/benchmark.json", KITE_SPINE_FIXTURES "/benchmark.atlas", "loop", skeletons,
                   stagger)) {
        state.SkipWithError("no GL context or the benchmark skeleton did not load");
        return;
    }
    // The mesh buffers make their GL buffers in the first frames: with the driver stubbed by
    // then, they would have none, and every upload would log its failure.
    for (int i = 0; i < 60; ++i) {
        world.frame();
        loop.frame(1.0f / 60);
    }
    GLStubbed stubbed(true);
    double renderSeconds = 0, loopSeconds = 0;
    for (auto _ : state) {
        renderSeconds += secondsOf([&] {
            for (int i = 0; i < kBlockFrames; ++i) world.frame();
        });
        loopSeconds += secondsOf([&] {
            for (int i = 0; i < kBlockFrames; ++i) loop.frame(1.0f / 60);
        });
        benchmark::DoNotOptimize(loop.worldFloats());
    }
    const double skeletonFrames = static_cast<double>(state.iterations()) * kBlockFrames * skeletons;
    state.counters["render_us_per_skeleton_frame"] = renderSeconds * 1e6 / skeletonFrames;
    state.counters["loop_us_per_skeleton_frame"] = loopSeconds * 1e6 / skeletonFrames;
    state.counters["render_over_loop"] = renderSeconds / loopSeconds;
}

// The same frame's two passes timed apart, the manager's update (animation state, apply,
// world transform) and its render (vertices, colours, indices and batches into the buffers):
// which of the two a change of either moves, and by how much, in one process.
void SpineRenderPasses(benchmark::State& state) {
    const int skeletons = static_cast<int>(state.range(0));
    RenderWorld world;
    if (!openWarmed(world, state, skeletons, 0)) return;
    GLStubbed stubbed(true);
    double updateSeconds = 0, renderSeconds = 0;
    for (auto _ : state) {
        updateSeconds += secondsOf([&] { world.update(); });
        renderSeconds += secondsOf([&] { world.render(); });
    }
    const double skeletonFrames = static_cast<double>(state.iterations()) * skeletons;
    state.counters["update_us_per_skeleton_frame"] = updateSeconds * 1e6 / skeletonFrames;
    state.counters["render_us_per_skeleton_frame"] = renderSeconds * 1e6 / skeletonFrames;
    state.counters["render_share"] = renderSeconds / (updateSeconds + renderSeconds);
}

// On the wall clock, as the reference's loop times itself, so the two figures share a clock.
BENCHMARK_CAPTURE(SpineRender, buffers, false, 0)->Arg(100)->Arg(500)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SpineRender, buffers_and_upload, true, 0)->Arg(100)->Arg(500)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SpineRender, buffers_out_of_step, false, bench::kOutOfStepStagger)
    ->Arg(100)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SpineRenderPasses)->Arg(100)->Arg(500)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SpineRenderOverLoop, in_step, 0)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SpineRenderOverLoop, out_of_step, bench::kOutOfStepStagger)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kite

BENCHMARK_MAIN();
