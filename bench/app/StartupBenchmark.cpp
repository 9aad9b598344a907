// Start-up: from starting kite-player to its first presented frame, one process a repetition:
//   cmake --build build --target startup_benchmark kite-player && build/bench/startup_benchmark
// The player writes its view tree after each frame (--dump-views) into a named pipe; the first
// byte there marks the end of the first frame, presented. "libraries" counts the shared
// objects mapped into the player at that moment (the loader's share of start-up grows with
// it). Cases: a tiny game that only logs a line, and the sample game. KITE_STARTUP_PLAYER
// names another player to time instead, such as one built from an older commit.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 30;
constexpr auto kFrameDeadline = std::chrono::seconds(20);

// This benchmark's own folder under TMPDIR, made once and removed at exit.
const fs::path& workFolder() {
    static const fs::path folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kite-startup-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        fs::path path = made != nullptr ? fs::path(made) : fs::path();
        std::atexit([] { std::error_code ignored; fs::remove_all(workFolder(), ignored); });
        return path;
    }();
    return folder;
}

// A game that starts, logs a line and draws empty frames: what start-up costs before any
// of the game's own loading.
fs::path tinyGame() {
    const fs::path game = workFolder() / "tiny";
    if (fs::exists(game / "main.js")) return game;
    fs::create_directories(game);
    std::ofstream(game / "project.json") << "{\"name\": \"tiny\", \"serviceClassPath\": []}\n";
    std::ofstream(game / "main.js") << "log('tiny: started');\n";
    std::error_code ignored;
    fs::create_directory_symlink(fs::path(KITE_BENCH_SOURCE_DIR) / "games/sample/jsb-adapter", game / "jsb-adapter",
                                 ignored);
    return game;
}

fs::path sampleGame() { return fs::path(KITE_BENCH_SOURCE_DIR) / "games/sample"; }

size_t mappedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        if (path.find(".so") != std::string::npos) libraries.insert(path);
    }
    return libraries.size();
}

struct FirstFrame {
    bool seen = false;
    double seconds = 0.0;
    size_t libraries = 0;
};

// Waits for the first byte in the pipe while the player lives; then lets the player end.
FirstFrame awaitFirstFrame(pid_t pid, int pipe, Clock::time_point started) {
    FirstFrame result;
    pollfd watch{pipe, POLLIN, 0};
    int status = 0;
    while (Clock::now() - started < kFrameDeadline) {
        if (poll(&watch, 1, 20) > 0 && (watch.revents & POLLIN) != 0) {
            result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
            result.libraries = mappedLibraries(pid);
            result.seen = true;
            break;
        }
        if (waitpid(pid, &status, WNOHANG) == pid) return result;
    }
    if (!result.seen) kill(pid, SIGKILL);
    // The later frames' trees are read away so that the player never waits on a full pipe.
    char drain[4096];
    while (waitpid(pid, &status, WNOHANG) != pid) {
        // Once no frame is being written the pipe reports a hang-up at once: then just wait.
        if (poll(&watch, 1, 20) > 0 && (watch.revents & POLLIN) == 0) {
            waitpid(pid, &status, 0);
            break;
        }
        while (read(pipe, drain, sizeof drain) > 0) {
        }
    }
    return result;
}

FirstFrame startPlayer(const fs::path& game, const fs::path& pipePath) {
    const char* chosen = std::getenv("KITE_STARTUP_PLAYER");
    const std::string player = chosen != nullptr && *chosen != '\0' ? chosen : KITE_PLAYER_PATH;
    const std::string dataDir = (workFolder() / "data").string();
    std::vector<std::string> arguments = {player,       "--frames",          "2", "--audio", "null", "--data-dir",
                                          dataDir,      "--dump-views",      pipePath.string(), game.string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Opened before the player starts, so the player's open of the pipe never waits.
    const int pipe = open(pipePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const Clock::time_point started = Clock::now();
    pid_t pid = -1;
    const bool spawned = pipe >= 0 && posix_spawn(&pid, player.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    FirstFrame frame;
    if (spawned) frame = awaitFirstFrame(pid, pipe, started);
    if (pipe >= 0) close(pipe);
    return frame;
}

void startToFirstFrame(benchmark::State& state, fs::path (*game)()) {
    const fs::path folder = game();
    const fs::path pipePath = workFolder() / "frames";
    if (!fs::exists(pipePath) && mkfifo(pipePath.c_str(), 0600) != 0) {
        state.SkipWithError("cannot make the named pipe");
        return;
    }
    size_t libraries = 0;
    for (auto _ : state) {
        const FirstFrame frame = startPlayer(folder, pipePath);
        if (!frame.seen) {
            state.SkipWithError("the player ended or hung before its first frame");
            return;
        }
        state.SetIterationTime(frame.seconds);
        libraries = frame.libraries;
    }
    state.counters["libraries"] = static_cast<double>(libraries);
}

double smallest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
double largest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

void registerCase(const char* name, fs::path (*game)()) {
    benchmark::RegisterBenchmark(name, startToFirstFrame, game)
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", smallest)
        ->ComputeStatistics("max", largest);
}

}  // namespace

int main(int argc, char** argv) {
    registerCase("StartToFirstFrame/tiny", tinyGame);
    registerCase("StartToFirstFrame/sample", sampleGame);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
