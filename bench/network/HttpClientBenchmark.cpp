// HTTP requests against a keep-alive Node server on 127.0.0.1, next to the curl tool
// fetching the same URLs in one process, in the same run:
//   - 1,000 sequential small GETs through the native client (goal: per request at most
//     2x curl's) and through XMLHttpRequest in `kite-player --fps 0` (goal: at most 3x);
//   - one 64 MiB GET through the native client (next to curl writing to /dev/null);
//   - one 64 MiB GET into a script arraybuffer next to node's fetch holding the body in one
//     ArrayBuffer ("of_node_fetch", the throughput over node's; goal: at least 1): both pay
//     the kernel for 64 MiB of fresh pages, which curl writing to /dev/null does not;
//   - one 64 MiB file download through the Downloader next to `curl -o FILE` into the same
//     folder ("of_curl", the throughput over curl's; goal: at least 0.8).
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
#include "foundation/files/FileUtilsLinux.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "network/Downloader.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSmallRequests = 1000;
constexpr int64_t kBigBytes = 64LL * 1024 * 1024;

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

// The number the command prints after `marker` (the last such line), divided by `scale`;
// -1 when it printed none.
double printedFigure(const std::string& command, const char* marker, double scale) {
    double figure = -1;
    if (FILE* output = popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, output) != nullptr) {
            const char* found = std::strstr(line, marker);
            if (found != nullptr) figure = std::atof(found + std::strlen(marker));
        }
        if (pclose(output) != 0) figure = -1;
    }
    return figure < 0 ? -1 : figure / scale;
}

// curl writing the body to a new file, on curl's own clock (its start and stop left out, as
// the downloader's are).
double curlToFileSeconds(const char* path, const std::string& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
    const double seconds = printedFigure("curl -s -o '" + file + "' -w 'total %{time_total}\\n' '" + Peer::get().url(path) + "'",
                                         "total ", 1);
    fs::remove(file, ignored);
    return seconds;
}

// node's fetch holding the whole body, on node's clock.
double nodeFetchSeconds(const char* path) {
    const std::string script = sourceDir() + "/bench/network/fetch_peer.js";
    return printedFigure("node '" + script + "' '" + Peer::get().url(path) + "'", "elapsed_ms ", 1000);
}

// One main loop for the run, as a game has.
const std::shared_ptr<kite::Scheduler>& mainScheduler() {
    static auto scheduler = std::make_shared<kite::Scheduler>();
    return scheduler;
}

// A frame loop with nothing else to do until `done`; yielding keeps it from starving the
// transfer's thread of the core and of the main-thread queue's lock.
template <typename Done>
void runFramesUntil(const Done& done) {
    while (!done()) {
        mainScheduler()->update(0);
        std::this_thread::yield();
    }
}

// The downloader writing the body to a new file in the documents folder, from the task's
// creation to its success report; -1 when it failed.
double downloaderSeconds(const char* path, const std::string& folder) {
    static bool configured = [] {
        kite::host::UrlSessionConfiguration::setMainScheduler(mainScheduler());
        return true;
    }();
    (void)configured;
    kite::FileUtilsLinux::setDocumentsDirectory(folder + "/");
    const std::string file = folder + "/download.bin";
    std::error_code missing;
    fs::remove(file, missing);
    kite::network::Downloader downloader;
    int outcome = 0;
    downloader.onFileTaskSuccess = [&](const kite::network::DownloadTask&) { outcome = 1; };
    downloader.onTaskError = [&](const kite::network::DownloadTask&, int, int, const std::string&) { outcome = -1; };
    const auto start = Clock::now();
    downloader.createDownloadFileTask(Peer::get().url(path), file);
    runFramesUntil([&] { return outcome != 0; });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool whole = outcome > 0 && fs::file_size(file, missing) == static_cast<uintmax_t>(kBigBytes);
    fs::remove(file, missing);
    return whole ? seconds : -1;
}

// Native client: each GET waits for its delivery, as a game's sequential requests would.
double nativeSeconds(const char* path, int count) {
    static auto* client = new kite::network::HttpClient(mainScheduler());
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
        runFramesUntil([&] { return delivered; });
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
    const double seconds = printedFigure(command, "elapsed_ms ", 1000);
    fs::remove_all(game);
    return seconds;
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
    state.SetBytesProcessed(state.iterations() * kBigBytes);
}

void BM_BigGet_ArrayBuffer(benchmark::State& state) {
    if (!Peer::get().ok()) return state.SkipWithError("node peer did not start");
    for (auto _ : state) {
        const double curl = curlSeconds("/big", 1);
        const double node = nodeFetchSeconds("/big");
        if (node < 0) return state.SkipWithError("node's fetch logged no time");
        const double script = scriptSeconds("/big", 1, "arraybuffer");
        if (script < 0) return state.SkipWithError("the player logged no time");
        report(state, script, curl, 1);
        state.counters["node_fetch_ms"] = node * 1e3;
        state.counters["of_node_fetch"] = node / script;
    }
    state.SetBytesProcessed(state.iterations() * kBigBytes);
}

void BM_BigGet_Downloader(benchmark::State& state) {
    if (!Peer::get().ok()) return state.SkipWithError("node peer did not start");
    const std::string folder = scratch();
    bool curlFirst = true;
    for (auto _ : state) {
        // Sides alternate between repetitions, so neither always meets the other's pages.
        double ours = curlFirst ? 0 : downloaderSeconds("/big", folder);
        const double curl = curlToFileSeconds("/big", folder + "/curl.bin");
        if (curl < 0) return state.SkipWithError("curl did not write the file");
        if (curlFirst) ours = downloaderSeconds("/big", folder);
        curlFirst = !curlFirst;
        if (ours < 0) return state.SkipWithError("the download did not arrive whole");
        report(state, ours, curl, 1);
        state.counters["curl_ms"] = curl * 1e3;
        state.counters["of_curl"] = curl / ours;
    }
    fs::remove_all(folder);
    state.SetBytesProcessed(state.iterations() * kBigBytes);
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
BENCHMARK(BM_BigGet_Downloader)->Apply(sideBySide);

}  // namespace

BENCHMARK_MAIN();
