// The skeleton renderer's frame on the benchmark skeleton (a root and 6 chains of 10 bones,
// 60 regions on one page): 100 and 500 skeletons, each frame the middleware manager's
// update (animation state, apply, world transform) and render (vertices, colours, indices
// and batches into the shared mesh buffers), without and with the GL upload of those
// buffers. Reports microseconds per skeleton-frame, batches per skeleton and heap
// allocations per frame after warm-up. scripts/bench-spine.sh runs it next to the runtime
// benchmark and the reference runtime's loop and prints the ratios.
#include "SpineRenderWorld.h"


#include <benchmark/benchmark.h>

namespace kite {
namespace {

using bench::GLStubbed;
using bench::RenderWorld;

void SpineRender(benchmark::State& state, bool upload) {
    const int skeletons = static_cast<int>(state.range(0));
    RenderWorld world;
    if (!world.open(skeletons, RenderWorld::Mode::RealTime)) {
        state.SkipWithError("no GL context or the benchmark skeleton did not load");
        return;
    }
    for (int i = 0; i < 60; ++i) world.frame();
    GLStubbed stubbed(!upload);
    world.measureFrames(state, skeletons);
}

BENCHMARK_CAPTURE(SpineRender, buffers, false)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SpineRender, buffers_and_upload, true)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kite

BENCHMARK_MAIN();
