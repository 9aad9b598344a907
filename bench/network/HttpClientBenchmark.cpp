// HTTP requests against a keep-alive Node server on 127.0.0.1, next to the curl tool
// fetching the same URLs in one process, in the same run:
//   - 1,000 sequential small GETs through the native client (goal: per request at most
//     2x curl's) and through XMLHttpRequest in `kite-player --fps 0` (goal: at most 3x);
//   - one 64 MiB GET through the native client and into a script arraybuffer (goal:
//     throughput at least 0.5x curl's).
// "x_curl" on each line is its time over curl's for the same work, measured side by side in
// each of five repetitions; judge the goals by the "_median" lines, next to "load_1m", the
// machine's load average while they ran.
//
//   build/bench/http_client_benchmark   (from the project root; needs node and curl)
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "foundation/Scheduler.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSmallRequests = 1000;

std::string sourceDir() {
    const char* dir = std::getenv("KITE_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

std::string binaryDir() {
    const char* dir = std::getenv("KITE_BINARY_DIR");
    return dir != nullptr ? dir : "build";
}

std::string scratch() { return kite::testing::makeScratchFolder("kite-http-bench"); }

// The Node peer, started once for the whole run.
class Peer {
public:
    static Peer& get() {
        static Peer peer;
        return peer;
    }
    bool ok() const { return _port > 0; }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    ~Peer() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }

private:
    Peer() {
        int output[2];
        if (pipe(output) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            const std::string script = sourceDir() + "/bench/network/keepalive_server.js";
            execlp("node", "node", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(output[1]);
        FILE* lines = fdopen(output[0], "r");
        if (lines != nullptr && std::fscanf(lines, "%d", &_port) != 1) _port = 0;
        if (lines != nullptr) std::fclose(lines);
    }
    pid_t _pid = -1;
    int _port = 0;
};

double secondsOf(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// curl fetching the URL `count` times in one process (one connection, kept alive).
double curlSeconds(const char* path, int count) {
    const std::string folder = scratch();
    {
        std::ofstream config(folder + "/urls");
        for (int i = 0; i < count; ++i) config << "url = \"" << Peer::get().url(path) << "\"\noutput = \"/dev/null\"\n";
    }
    const double seconds = secondsOf("curl -s -K '" + folder + "/urls'");
    fs::remove_all(folder);
    return seconds;
}

// Native client: each GET waits for its delivery, as a game's sequential requests would.
double nativeSeconds(const char* path, int count) {
    // One client and main loop for the run, as a game has.
    static auto scheduler = std::make_shared<kite::Scheduler>();
    static auto* client = new kite::network::HttpClient(scheduler);
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        bool delivered = false;
        auto* request = new kite::network::HttpRequest();
        request->setUrl(Peer::get().url(path));
        request->setRequestType(kite::network::HttpRequest::Type::GET);
        request->setResponseCallback([&](kite::network::HttpClient*, kite::network::HttpResponse* response) {
            delivered = response->isSucceed();
        });
        client->sendImmediate(request);
        request->release();
        // A frame loop with nothing else to do; yielding keeps it from starving the
        // request's thread of the core and of the main-thread queue's lock.
        while (!delivered) {
            scheduler->update(0);
            std::this_thread::yield();
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The player running a game that makes the requests one after another, reading each
// response (the arraybuffer is made then), then logs the time from the first send to the
// last load (so the player's own start and stop, which
// vary far more than a 64 MiB transfer takes, stay out of it) and closes. -1 when no time
// was logged.
double scriptSeconds(const char* path, int count, const char* responseType) {
    const std::string game = scratch();
    fs::create_directories(game + "/jsb-adapter");
    std::ofstream(game + "/jsb-adapter/jsb-builtin.js") << "// no adapter: the game uses only XMLHttpRequest\n";
    std::ofstream(game + "/project.json") << "{}";
    std::ofstream(game + "/main.js")
        << "var left = " << count << ", started = 0;\nfunction next() {\n"
        << "  if (left-- === 0) { log('elapsed_ms ' + (performance.now() - started)); close(); return; }\n"
        << "  var x = new XMLHttpRequest(); x.responseType = '" << responseType << "';\n"
        << "  x.onload = function () { if (x.response === null) { close(); return; } next(); };\n"
        << "  x.open('GET', '" << Peer::get().url(path) << "'); x.send();\n}\n"
        << "function gameTick() { if (started === 0) { started = performance.now(); next(); } }\n";
    const std::string command = "'" + binaryDir() + "/bin/kite-player' '" + game + "' --fps 0 2>/dev/null";
    double milliseconds = -1;
    if (FILE* output = popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, output) != nullptr) {
            const char* found = std::strstr(line, "elapsed_ms ");
            if (found != nullptr) milliseconds = std::atof(found + std::strlen("elapsed_ms "));
        }
        pclose(output);
    }
    fs::remove_all(game);
    return milliseconds < 0 ? -1 : milliseconds / 1000;
}

void report(benchmark::State& state, double seconds, double curl, int count) {
    state.SetIterationTime(seconds);
    state.counters["per_request_us"] = seconds / count * 1e6;
    state.counters["x_curl"] = seconds / curl;
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load_1m"] = load[0];
}

void BM_SmallGets_Curl(benchmark::State& state) {
    if (!Peer::get().ok()) return state.SkipWithError("node peer did not start");
    for (auto _ : state) report(state, curlSeconds("/small", kSmallRequests), curlSeconds("/small", kSmallRequests), kSmallRequests);
}

void BM_SmallGets_NativeClient(benchmark::State& state) {
    if (!Peer::get().ok()) return state.SkipWithError("node peer did not start");
    for (auto _ : state) {
        const double curl = curlSeconds("/small", kSmallRequests);
        report(state, nativeSeconds("/small", kSmallRequests), curl, kSmallRequests);
    }
}

void BM_SmallGets_XMLHttpRequest(benchmark::State& state) {
    if (!Peer::get().ok()) return state.SkipWithError("node peer did not start");
    for (auto _ : state) {
        const double curl = curlSeconds("/small", kSmallRequests);
        const double script = scriptSeconds("/small", kSmallRequests, "text");
        if (script < 0) return state.SkipWithError("the player logged no time");
        report(state, script, curl, kSmallRequests);
    }
}

void BM_BigGet_NativeClient(benchmark::State& state) {
    if (!Peer::get().ok()) return state.SkipWithError("node peer did not start");
    for (auto _ : state) report(state, nativeSeconds("/big", 1), curlSeconds("/big", 1), 1);
    state.SetBytesProcessed(state.iterations() * 64LL * 1024 * 1024);
}

void BM_BigGet_ArrayBuffer(benchmark::State& state) {
    if (!Peer::get().ok()) return state.SkipWithError("node peer did not start");
    for (auto _ : state) {
        const double curl = curlSeconds("/big", 1);
        const double script = scriptSeconds("/big", 1, "arraybuffer");
        if (script < 0) return state.SkipWithError("the player logged no time");
        report(state, script, curl, 1);
    }
    state.SetBytesProcessed(state.iterations() * 64LL * 1024 * 1024);
}

// Each repetition measures ours and curl's once; the median of five keeps out the runs a
// loaded machine spoils.
void sideBySide(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SmallGets_Curl)->Apply(sideBySide);
BENCHMARK(BM_SmallGets_NativeClient)->Apply(sideBySide);
BENCHMARK(BM_SmallGets_XMLHttpRequest)->Apply(sideBySide);
BENCHMARK(BM_BigGet_NativeClient)->Apply(sideBySide);
BENCHMARK(BM_BigGet_ArrayBuffer)->Apply(sideBySide);

}  // namespace

BENCHMARK_MAIN();
