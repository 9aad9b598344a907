// Per-armature cost of DragonBones::advanceTime: 100 armatures of the benchmark armature
// (BenchArmature.h) playing their loop, 1/60 s per frame, next to the same run on the oracle
// (tools/dragonbones-peer, when node is installed); without and with a frame cache of 60
// frames per second. One command:
//   cmake --build build --target dragonbones_runtime_bench && build/bench/dragonbones_runtime_bench
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/CountingAllocator.h"
#include "bench/dragonbones/BenchArmature.h"
#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "tools/dragonbones/HeadlessFactory.h"

namespace {

constexpr int armatureCount = 100;
constexpr int framesPerRun = 600;  // the oracle's run; ours runs as long as Google Benchmark asks

std::string scratchFile() {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/kite_dragonbones_bench_ske.json";
}

// Microseconds per armature per advance on the oracle, or a negative number without node.
double measurePeer(int cacheRate) {
    const std::string path = scratchFile();
    std::ofstream(path) << benchArmatureJson();
    const std::string command = std::string("node ") + KITE_DRAGONBONES_PEER + " bench " + path + " bench loop " +
                                std::to_string(armatureCount) + " " + std::to_string(framesPerRun) + " " +
                                std::to_string(cacheRate) + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    double microseconds = -1.0;
    if (!pipe || std::fscanf(pipe.get(), "%lf", &microseconds) != 1) {
        return -1.0;
    }
    return microseconds;
}

// Measured once per cache rate.
double peerMicroseconds(int cacheRate) {
    static const double uncached = measurePeer(0);
    static const double cached = measurePeer(60);
    return cacheRate ? cached : uncached;
}

void BM_AdvanceTime(benchmark::State& state) {
    dragonBones::HeadlessFactory factory;
    const std::string json = benchArmatureJson();
    if (!factory.parseDragonBonesData(json.c_str(), "bench")) {
        state.SkipWithError("the benchmark armature did not load");
        return;
    }
    dragonBones::DragonBones& runtime = *factory.getDragonBonesInstance();
    std::vector<dragonBones::Armature*> armatures;
    for (int i = 0; i < armatureCount; ++i) {
        dragonBones::Armature* armature = factory.buildArmature("bench", "bench");
        armature->setCacheFrameRate(static_cast<unsigned int>(state.range(0)));
        armature->getAnimation()->play("loop", 0);
        runtime.getClock()->add(armature);
        armatures.push_back(armature);
    }
    for (int i = 0; i < 60; ++i) runtime.advanceTime(1.0f / 60.0f);  // warm-up
    using Clock = std::chrono::steady_clock;
    Clock::duration spent{};
    const size_t allocationsBefore = heapAllocationCount();
    for (auto _ : state) {
        const auto start = Clock::now();
        runtime.advanceTime(1.0f / 60.0f);
        spent += Clock::now() - start;
    }
    // Read before the counters below, whose map entries are allocations of their own.
    const size_t allocations = heapAllocationCount() - allocationsBefore;
    const double frames = static_cast<double>(state.iterations());
    const double ours = std::chrono::duration<double, std::micro>(spent).count() / (frames * armatureCount);
    state.counters["us_per_armature"] = ours;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / frames;
    const double peer = peerMicroseconds(static_cast<int>(state.range(0)));
    if (peer > 0.0) {
        state.counters["peer_us_per_armature"] = peer;
        state.counters["speedup_vs_peer"] = peer / ours;
    }
    for (dragonBones::Armature* armature : armatures) armature->returnToPool();
}
BENCHMARK(BM_AdvanceTime)->ArgName("cache_rate")->Arg(0)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double peer = peerMicroseconds(0);
    if (peer > 0.0) {
        std::printf("oracle: %.2f us per armature per advanceTime, %.2f with cache rate 60 (compare us_per_armature above)\n",
                    peer, peerMicroseconds(60));
    } else {
        std::printf("oracle: not measured (node or tools/dragonbones-peer/node_modules missing)\n");
    }
    return 0;
}
