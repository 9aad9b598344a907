// The Spine benchmark scene in the built player, headless (bench/spine/scene-game): 100
// and 500 skeletons of the benchmark fixture, real time and cached, each frame the render
// flow's update, render into the middleware buffers, node walk and draw submission, timed
// by the game around that call; each skeleton draws on its own or, batched, in world space
// with its neighbours. Heap allocations per frame after the warm-up come from two runs that
// differ only in their measured frames, the main thread's allocations counted by the
// preloaded counter, all of them and those outside the GL driver; the scene without
// skeletons gives what the player itself spends per frame. scripts/bench-spine-scene.sh runs it next to the browser peer and prints the
// ratios.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWarmupFrames = 120;
constexpr int kMeasuredFrames = 300;

struct SceneRun {
    bool ok = false;
    double meanMicroseconds = 0;
    double medianMicroseconds = 0;
    double allocations = 0;
    double allocationsOutsideDriver = 0;
    std::string output;
};

// A copy of what the sample's scene layer needs, the benchmark game and its fixture.
bool makeGame(const fs::path& game) {
    const fs::path source = KITE_SOURCE_DIR;
    std::error_code error;
    const auto recursive = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(source / "games/sample/jsb-adapter", game / "jsb-adapter", recursive, error);
    if (!error) fs::copy(source / "games/sample/src", game / "src", recursive, error);
    if (!error) fs::copy(source / "games/sample/project.json", game / "project.json", recursive, error);
    if (!error) fs::copy(source / "bench/spine/scene-game/main.js", game / "main.js", recursive, error);
    for (const char* name : {"benchmark.json", "benchmark.atlas", "benchmark.png"}) {
        if (!error) fs::copy(source / "tests/spine/runtime/fixtures" / name, game / name, recursive, error);
    }
    return !error;
}

std::string readAll(FILE* pipe) {
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    return text;
}

SceneRun runScene(const fs::path& game, int skeletons, const std::string& mode, bool batch, int frames) {
    SceneRun run;
    {
        std::ofstream settings(game / "bench.json");
        settings << "{\"skeletons\": " << skeletons << ", \"mode\": \"" << mode << "\", \"batch\": "
                 << (batch ? "true" : "false") << ", \"warmup\": " << kWarmupFrames << ", \"frames\": " << frames << "}";
    }
    const fs::path countFile = game / "allocations.txt";
    fs::remove(countFile);
    const std::string command = "LD_PRELOAD='" KITE_MALLOC_COUNTER "' KITE_MALLOC_COUNT_FILE='" + countFile.string() +
                                "' '" KITE_PLAYER_BINARY "' '" + game.string() +
                                "' --frames 1000000 --fps 0 --fixed-step --audio null --screen 750x1334@1 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    run.output = readAll(pipe);
    const int status = pclose(pipe);
    const size_t at = run.output.find("JS: bench frames ");
    std::ifstream counted(countFile);
    unsigned long long allocations = 0, outsideDriver = 0;
    if (status != 0 || at == std::string::npos || !(counted >> allocations >> outsideDriver)) return run;
    std::istringstream line(run.output.substr(at + 17));
    int measured = 0;
    std::string meanLabel, medianLabel;
    line >> measured >> meanLabel >> run.meanMicroseconds >> medianLabel >> run.medianMicroseconds;
    run.allocations = double(allocations);
    run.allocationsOutsideDriver = double(outsideDriver);
    run.ok = measured == frames && meanLabel == "mean_us" && medianLabel == "median_us";
    return run;
}

void SpineScene(benchmark::State& state, const std::string& mode, bool batch) {
    const int skeletons = static_cast<int>(state.range(0));
    const std::string folder = kite::testing::makeScratchFolder("kite-spine-scene-bench");
    if (folder.empty() || !makeGame(folder)) {
        state.SkipWithError("could not lay out the benchmark game");
        return;
    }
    for (auto _ : state) {
        const SceneRun shorter = runScene(folder, skeletons, mode, batch, kMeasuredFrames);
        const SceneRun longer = runScene(folder, skeletons, mode, batch, 2 * kMeasuredFrames);
        if (!shorter.ok || !longer.ok) {
            state.SkipWithError(("the player did not finish the scene:\n" + shorter.output).c_str());
            break;
        }
        state.SetIterationTime(longer.meanMicroseconds * 1e-6);
        state.counters["us_per_frame"] = longer.meanMicroseconds;
        state.counters["median_us_per_frame"] = longer.medianMicroseconds;
        state.counters["us_per_skeleton_frame"] = skeletons > 0 ? longer.meanMicroseconds / skeletons : 0;
        state.counters["allocations_per_frame"] = (longer.allocations - shorter.allocations) / kMeasuredFrames;
        state.counters["allocations_outside_gl_driver_per_frame"] =
            (longer.allocationsOutsideDriver - shorter.allocationsOutsideDriver) / kMeasuredFrames;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void Registered(benchmark::internal::Benchmark* b) {
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(SpineScene, empty, std::string("real-time"), false)->Arg(0)->Apply(Registered);
BENCHMARK_CAPTURE(SpineScene, real_time, std::string("real-time"), false)->Arg(100)->Arg(500)->Apply(Registered);
BENCHMARK_CAPTURE(SpineScene, cached, std::string("cached"), false)->Arg(100)->Arg(500)->Apply(Registered);
// World-space batching: the skeletons of the scene share one draw, as the browser's do.
BENCHMARK_CAPTURE(SpineScene, real_time_batched, std::string("real-time"), true)->Arg(100)->Arg(500)->Apply(Registered);
BENCHMARK_CAPTURE(SpineScene, cached_batched, std::string("cached"), true)->Arg(100)->Arg(500)->Apply(Registered);

}  // namespace

BENCHMARK_MAIN();
