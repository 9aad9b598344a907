// The runtime's frame cost on the benchmark skeleton (a root and 6 chains of 10 bones, 60
// regions, a Bézier rotate and a linear translate per bone): 100 skeletons (and 500 and
// 1,000, whose poses no longer stay in the caches between frames), 600 frames of 1/60 s per iteration,
// all playing in step and, in the second case, out of step. scripts/bench-spine.sh runs it
// next to the reference runtime and prints the ratio; the skeleton renderer's frame is put
// next to the loop at its own number of skeletons.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bench/spine/SpineWorkload.h"
#include "spine/runtime/Atlas.h"
#include "spine/runtime/SkeletonBinary.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/SkeletonJson.h"
#include "spine/runtime/SpineExtension.h"

namespace {

// Counts the runtime's allocations so the benchmark can show a frame makes none.
class AllocationCounter : public spine::DefaultSpineExtension {
public:
    void* _alloc(size_t size, const char* file, int line) override {
        allocations++;
        return DefaultSpineExtension::_alloc(size, file, line);
    }
    void* _calloc(size_t size, const char* file, int line) override {
        allocations++;
        return DefaultSpineExtension::_calloc(size, file, line);
    }
    void* _realloc(void* ptr, size_t size, const char* file, int line) override {
        allocations++;
        return DefaultSpineExtension::_realloc(ptr, size, file, line);
    }
    size_t allocations = 0;
};

const int Skeletons = 100;
const int Frames = 600;

void runFrames(benchmark::State& state, float stagger, int skeletons) {
    static AllocationCounter counter;
    spine::SpineExtension::setInstance(&counter);
    kite::bench::SpineWorkload workload;
    if (!workload.load(KITE_SPINE_FIXTURES "/benchmark.json", KITE_SPINE_FIXTURES "/benchmark.atlas", "loop", skeletons,
                       stagger)) {
        state.SkipWithError("benchmark skeleton did not load");
        return;
    }
    for (int i = 0; i < 60; ++i) workload.frame(1.0f / 60);
    size_t before = counter.allocations;
    const double seconds = kite::bench::secondsOf([&] {
        for (auto _ : state) {
            for (int frame = 0; frame < Frames; ++frame) workload.frame(1.0f / 60);
            benchmark::DoNotOptimize(workload.worldFloats());
        }
    });
    double frames = (double)state.iterations() * Frames;
    state.counters["us_per_skeleton_frame"] = kite::bench::wallMicrosecondsPer(seconds, frames * skeletons);
    state.counters["allocations_per_frame"] = (double)(counter.allocations - before) / frames;
}

// All skeletons in step: copies started together, a crowd; 100 of them by default.
void SpineFrames(benchmark::State& state) { runFrames(state, 0, Skeletons); }
// The same with as many skeletons as the argument says.
void SpineFramesOf(benchmark::State& state) { runFrames(state, 0, static_cast<int>(state.range(0))); }
// Skeleton i started i * 13.7 ms later than the first, as skeletons are in a game.
void SpineFramesOutOfStep(benchmark::State& state) { runFrames(state, kite::bench::kOutOfStepStagger, Skeletons); }

BENCHMARK(SpineFrames)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(SpineFramesOf)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(SpineFramesOutOfStep)->Unit(benchmark::kMillisecond)->MinTime(1.0);

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(KITE_SPINE_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loading from memory: JSON text parsed and read, or the binary read, into skeleton data.
void SpineLoad(benchmark::State& state, const char* skeleton, const char* atlasName, bool binary) {
    std::string atlasText = fixture(atlasName);
    spine::Atlas atlas(atlasText.data(), (int)atlasText.size(), "", nullptr);
    std::string bytes = fixture(std::string(skeleton) + (binary ? ".skel" : ".json"));
    for (auto _ : state) {
        spine::SkeletonData* data;
        if (binary) {
            spine::SkeletonBinary reader(&atlas);
            data = reader.readSkeletonData((const unsigned char*)bytes.data(), (int)bytes.size());
        } else {
            spine::SkeletonJson reader(&atlas);
            data = reader.readSkeletonData(bytes.data(), bytes.size());
        }
        if (!data) {
            state.SkipWithError("fixture did not load");
            return;
        }
        delete data;
    }
    state.counters["us_per_load"] = benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(SpineLoad, benchmark_json, "benchmark", "benchmark.atlas", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SpineLoad, benchmark_skel, "benchmark", "benchmark.atlas", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SpineLoad, generated_json, "generated", "showcase.atlas", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SpineLoad, generated_skel, "generated", "showcase.atlas", true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
