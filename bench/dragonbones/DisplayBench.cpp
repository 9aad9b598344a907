// The DragonBones displays in the player: 100 and 500 displays of the benchmark armature
// (BenchArmature.h) in `kite-player --fps 0` headless, in real time (the factory's clock,
// then each display's render into the mesh buffers) and from one shared frame cache. The
// game (display-bench.js) times the middleware update and render of each frame on its
// thread's CPU clock and counts their heap allocations after warm-up (goal: none); the
// player here is kite-player with a counting heap (CountingPlayerMain.cpp). Next to it in
// the same run, the oracle's advanceTime per armature for as many armatures
// (tools/dragonbones-peer, when node is installed). Goals: real time at least 5 times
// faster per armature than the oracle, cached at most a third of real time. One command:
//   cmake --build build --target dragonbones_display_bench && build/bench/dragonbones_display_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "bench/dragonbones/BenchArmature.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWarmUpFrames = 150;  // past one pass of the 2 s loop, so the cache is whole
constexpr int kMeasuredFrames = 600;

struct Figures {
    bool valid = false;
    double cpuMsPerFrame = 0;
    double allocationsPerFrame = 0;
};

std::string outputOf(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
    return output;
}

double numberAfter(const std::string& text, const std::string& key, bool& found) {
    const std::size_t at = text.find("\"" + key + "\":");
    found = found && at != std::string::npos;
    return at == std::string::npos ? 0.0 : std::atof(text.c_str() + at + key.size() + 3);
}

Figures figuresIn(const std::string& output) {
    Figures figures;
    const std::size_t line = output.find("bench: {");
    if (line == std::string::npos) return figures;
    const std::string result = output.substr(line, output.find('\n', line) - line);
    bool found = true;
    figures.cpuMsPerFrame = numberAfter(result, "cpuMsPerFrame", found);
    figures.allocationsPerFrame = numberAfter(result, "allocationsPerFrame", found);
    figures.valid = found;
    return figures;
}

fs::path scratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") /
           ("kite-dragonbones-display-bench-" + std::to_string(getpid()));
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's folder: the sample's adapter and scene layer, the benchmark armature, an
// atlas of one region over the sample kite's image, and the game script with its settings.
fs::path writeGame(int count, bool cached) {
    const fs::path source(KITE_BENCH_SOURCE_DIR);
    const fs::path game = scratchFolder() / (std::to_string(count) + (cached ? "-cached" : "-real-time"));
    fs::create_directories(game / "jsb-adapter");
    fs::create_directories(game / "src");
    const auto copy = fs::copy_options::overwrite_existing;
    fs::copy_file(source / "games/sample/jsb-adapter/jsb-builtin.js", game / "jsb-adapter/jsb-builtin.js", copy);
    fs::copy_file(source / "games/sample/src/scene.js", game / "src/scene.js", copy);
    fs::copy_file(source / "games/sample/dragonbones/kite_tex.png", game / "bench_tex.png", copy);
    std::ofstream(game / "project.json") << R"({"name": "dragonbones display bench", "serviceClassPath": []})";
    std::ofstream(game / "bench_ske.json") << benchArmatureJson();
    std::ofstream(game / "bench_tex.json")
        << R"({"name":"bench","imagePath":"bench_tex.png","width":128,"height":64,)"
           R"("SubTexture":[{"name":"img","x":0,"y":0,"width":64,"height":64}]})";
    std::ofstream(game / "main.js") << "var BENCH = {count: " << count << ", cached: " << (cached ? "true" : "false")
                                    << ", warmUp: " << kWarmUpFrames << ", frames: " << kMeasuredFrames << "};\n"
                                    << readText(source / "bench/dragonbones/display-bench.js");
    return game;
}

fs::path besideThisProgram(const std::string& name) {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path() / name;
}

// Microseconds per armature per advanceTime on the oracle, negative without node.
double peerMicroseconds(int count) {
    static std::map<int, double> measured;
    if (measured.count(count)) return measured[count];
    const fs::path skeleton = scratchFolder() / "peer_ske.json";
    fs::create_directories(skeleton.parent_path());
    std::ofstream(skeleton) << benchArmatureJson();
    const std::string output = outputOf("node " + std::string(KITE_DRAGONBONES_PEER) + " bench '" +
                                        skeleton.string() + "' bench loop " + std::to_string(count) + " " +
                                        std::to_string(kMeasuredFrames) + " 0 2>/dev/null");
    char* end = nullptr;
    const double microseconds = std::strtod(output.c_str(), &end);
    return measured[count] = end != output.c_str() ? microseconds : -1.0;
}

std::map<int, double> realTimeMicroseconds;  // per count, for the cached runs' ratio

void BM_PlayerDisplays(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool cached = state.range(1) != 0;
    const fs::path game = writeGame(count, cached);
    const std::string player = besideThisProgram("kite-player-counting").string();
    Figures figures;
    for (auto _ : state) {
        const std::string output = outputOf("'" + player + "' '" + game.string() + "' --fps 0 --frames 0 2>&1");
        figures = figuresIn(output);
        if (!figures.valid) {
            state.SkipWithError(("the game reported no figures: " + output.substr(0, 400)).c_str());
            return;
        }
    }
    const double ours = figures.cpuMsPerFrame * 1000.0 / count;
    state.counters["us_per_armature"] = ours;
    state.counters["allocations_per_frame"] = figures.allocationsPerFrame;
    if (cached) {
        if (realTimeMicroseconds.count(count)) state.counters["of_real_time"] = ours / realTimeMicroseconds[count];
    } else {
        realTimeMicroseconds[count] = ours;
        const double peer = peerMicroseconds(count);
        if (peer > 0.0) {
            state.counters["peer_us_per_armature"] = peer;
            state.counters["speedup_vs_peer"] = peer / ours;
        }
    }
}
BENCHMARK(BM_PlayerDisplays)
    ->ArgNames({"displays", "cached"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    fs::remove_all(scratchFolder(), error);
    if (peerMicroseconds(100) <= 0.0) {
        std::printf("oracle: not measured (node or tools/dragonbones-peer/node_modules missing)\n");
    }
    std::printf("goals: speedup_vs_peer >= 5 (real time), of_real_time <= 0.33 (cached), allocations_per_frame 0\n");
    return 0;
}
