// WebSocket round trips against the ws@8 echo server on loopback: 10,000 sequential round
// trips of a 32-byte text, 100 echoes of a 1 MiB binary message and a burst of 100,000
// 32-byte texts sent at once, their echoes counted, from native code (the main queue
// pumped) and from script in `kite-player --fps 0`, each next to a Node ws@8 client doing
// the same in the same run. "x_node" is the median round trip over Node's (goals: native
// 1.5 or less, script 2 or less); "of_node" is the 1 MiB throughput over Node's (goal: 0.7
// or more); "burst_of_node" the burst's messages per second over Node's (goal: 1 or
// more). Every repetition runs Node's client and ours one after the other; judge by the
// "_median" lines, between "_min" and "_max", next to "load_1m", the machine's load average.
// The native side runs twice, pumped as the game's frames are (a refresh every turn):
// "budget:0" hands every waiting message on at once, "budget:1" a refresh's delivery
// budget at a time, as the engine does; the two should not differ by more than 5%:
//   build/bench/websocket_benchmark --benchmark_filter=BM_Native --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "host/app/RunLoop.h"
#include "host/websocket/WebSocketSettings.h"
#include "network/WebSocket.h"
#include "tests/network/support/WebSocketPeer.h"

namespace {

namespace fs = std::filesystem;
using kite::network::WebSocket;
using kite::testing::WebSocketPeer;

constexpr int kRoundTrips = 10000;
constexpr int kBigEchoes = 100;
constexpr size_t kBigSize = 1024 * 1024;
constexpr int kBurst = 100000;

struct Figures {
    double medianRoundTripUs = 0;
    double mibPerSecond = 0;
    double burstPerSecond = 0;
    bool valid = false;
};

Figures figuresIn(const std::string& text) {
    Figures figures;
    std::smatch match;
    if (std::regex_search(text, match, std::regex("\"medianRoundTripUs\":([0-9.eE+-]+)"))) {
        figures.medianRoundTripUs = std::stod(match[1].str());
        if (std::regex_search(text, match, std::regex("\"mibPerSecond\":([0-9.eE+-]+)"))) {
            figures.mibPerSecond = std::stod(match[1].str());
            figures.valid = true;
        }
        if (std::regex_search(text, match, std::regex("\"burstPerSecond\":([0-9.eE+-]+)"))) {
            figures.burstPerSecond = std::stod(match[1].str());
        }
    }
    return figures;
}

std::string outputOf(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
    return output;
}

WebSocketPeer& peer() {
    static WebSocketPeer* started = [] {
        setenv("KITE_SOURCE_DIR", KITE_BENCH_SOURCE_DIR, 0);
        std::string why;
        WebSocketPeer* made = WebSocketPeer::startForSuite(&why);
        if (made == nullptr) {
            std::fprintf(stderr, "websocket_benchmark: %s\n", why.c_str());
            std::exit(1);
        }
        return made;
    }();
    return *started;
}

Figures nodeFigures() {
    return figuresIn(outputOf("node " + WebSocketPeer::peerFolder() + "/client-bench.js " +
                                                      peer().wsUrl("/echo-node") + " " + std::to_string(kRoundTrips) +
                                                      " " + std::to_string(kBigEchoes) + " " + std::to_string(kBurst)));
}

class Echoes : public WebSocket::Delegate {
public:
    void onOpen(WebSocket*) override { opened = true; }
    void onMessage(WebSocket*, const WebSocket::Data&) override { ++received; }
    void onClose(WebSocket*) override { closed = true; }
    void onError(WebSocket*, const WebSocket::ErrorCode&) override {}
    bool opened = false;
    bool closed = false;
    int received = 0;
};

// Busy pumping, a refresh every turn: the round trip is what is measured, not a wake-up.
template <typename Condition>
void pumpUntil(Condition condition) {
    while (!condition()) kite::host::RunLoop::getMain().runOnce(false);
}

void addNodeCounters(benchmark::State& state, const Figures& ours, const Figures& node) {
    state.counters["median_us"] = ours.medianRoundTripUs;
    state.counters["node_median_us"] = node.medianRoundTripUs;
    state.counters["x_node"] = node.valid ? ours.medianRoundTripUs / node.medianRoundTripUs : 0;
    state.counters["MiB_per_s"] = ours.mibPerSecond;
    state.counters["node_MiB_per_s"] = node.mibPerSecond;
    state.counters["of_node"] = node.valid ? ours.mibPerSecond / node.mibPerSecond : 0;
    state.counters["burst_per_s"] = ours.burstPerSecond;
    state.counters["node_burst_per_s"] = node.burstPerSecond;
    state.counters["burst_of_node"] = node.burstPerSecond > 0 ? ours.burstPerSecond / node.burstPerSecond : 0;
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load_1m"] = load[0];
}

// The spread of every figure next to its median: the machine is shared and loaded.
double smallest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
double largest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

void repeatedWithSpread(benchmark::internal::Benchmark* benchmark) {
    benchmark->Iterations(1)
        ->Repetitions(5)
        ->ComputeStatistics("min", smallest)
        ->ComputeStatistics("max", largest)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

void BM_Native(benchmark::State& state) {
    kite::host::WebSocketSettings& settings = kite::host::WebSocketSettings::getShared();
    settings.setDeliveryBudget(state.range(0) != 0 ? kite::host::WebSocketSettings::kDefaultDeliveryBudget
                                                   : kite::host::WebSocketSettings::DeliveryBudget{0, 0});
    kite::host::RunLoop::getMain().setRefreshRate(0);
    const Figures node = nodeFigures();
    Echoes echoes;
    auto* ws = new WebSocket();
    ws->init(echoes, peer().wsUrl("/echo-native-bench"));
    pumpUntil([&] { return echoes.opened || echoes.closed; });
    const std::string small(32, 'x');
    const std::vector<unsigned char> big(kBigSize, 7);
    Figures ours;
    for (auto _ : state) {
        std::vector<double> times;
        times.reserve(kRoundTrips);
        for (int i = 0; i < kRoundTrips; ++i) {
            const int before = echoes.received;
            const auto start = std::chrono::steady_clock::now();
            ws->send(small);
            pumpUntil([&] { return echoes.received > before || echoes.closed; });
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        ours.medianRoundTripUs = times[times.size() / 2];
        const auto bigStart = std::chrono::steady_clock::now();
        for (int i = 0; i < kBigEchoes; ++i) {
            const int before = echoes.received;
            ws->send(big.data(), static_cast<unsigned int>(big.size()));
            pumpUntil([&] { return echoes.received > before || echoes.closed; });
        }
        ours.mibPerSecond = kBigEchoes / std::chrono::duration<double>(std::chrono::steady_clock::now() - bigStart).count();
        const int beforeBurst = echoes.received;
        const auto burstStart = std::chrono::steady_clock::now();
        for (int i = 0; i < kBurst; ++i) ws->send(small);
        pumpUntil([&] { return echoes.received >= beforeBurst + kBurst || echoes.closed; });
        ours.burstPerSecond = kBurst / std::chrono::duration<double>(std::chrono::steady_clock::now() - burstStart).count();
    }
    ws->closeAsync();
    pumpUntil([&] { return echoes.closed; });
    ws->release();
    settings.restoreDefaults();
    addNodeCounters(state, ours, node);
}
BENCHMARK(BM_Native)->ArgName("budget")->Arg(0)->Arg(1)->Apply(repeatedWithSpread);

// The same from script, in the player: a game folder of its own with the sample game's
// adapter and a main.js that reports its figures in a log line and closes the player.
const char* const kScriptGame = R"(
(function () {
  var roundTrips = %d, bigEchoes = %d, small = new Array(33).join('x'), big = new Uint8Array(%d), burst = %d;
  var times = [], started = 0, bigStart = 0, echoed = 0, phase = 'small', mibPerSecond = 0, burstStart = 0;
  var ws = new WebSocket('%s');
  function sendSmall() { started = performance.now(); ws.send(small); }
  ws.onopen = sendSmall;
  ws.onmessage = function () {
    if (phase === 'small') {
      times.push((performance.now() - started) * 1000);
      if (times.length < roundTrips) return sendSmall();
      phase = 'big'; bigStart = performance.now(); return ws.send(big);
    }
    if (phase === 'big') {
      if (++echoed < bigEchoes) return ws.send(big);
      mibPerSecond = bigEchoes / ((performance.now() - bigStart) / 1000);
      phase = 'burst'; echoed = 0; burstStart = performance.now();
      for (var i = 0; i < burst; ++i) ws.send(small);
      return;
    }
    if (++echoed < burst) return;
    var burstPerSecond = burst / ((performance.now() - burstStart) / 1000);
    times.sort(function (a, b) { return a - b; });
    log('ws-bench ' + JSON.stringify({ medianRoundTripUs: times[times.length >> 1], mibPerSecond: mibPerSecond,
                                        burstPerSecond: burstPerSecond }));
    ws.close();
  };
  ws.onerror = function () { log('ws-bench failed'); };
  ws.onclose = function () { close(); };
})();
)";

std::string playerPath() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return (self.parent_path().parent_path() / "bin" / "kite-player").string();
}

void BM_Script(benchmark::State& state) {
    const Figures node = nodeFigures();
    const char* tmp = std::getenv("TMPDIR");
    const fs::path game = fs::path(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") /
                          ("kite-websocket-bench-" + std::to_string(getpid()));
    fs::create_directories(game / "jsb-adapter");
    fs::copy_file(fs::path(KITE_BENCH_SOURCE_DIR) / "games/sample/jsb-adapter/jsb-builtin.js",
                  game / "jsb-adapter/jsb-builtin.js", fs::copy_options::overwrite_existing);
    std::ofstream(game / "project.json") << "{\"name\": \"websocket bench\", \"serviceClassPath\": []}";
    std::vector<char> script(8192);
    std::snprintf(script.data(), script.size(), kScriptGame, kRoundTrips, kBigEchoes, static_cast<int>(kBigSize), kBurst,
                  peer().wsUrl("/echo-script-bench").c_str());
    std::ofstream(game / "main.js") << script.data();
    Figures ours;
    for (auto _ : state) {
        const std::string output = outputOf(playerPath() + " " + game.string() + " --fps 0 --frames 0 2>&1");
        ours = figuresIn(output);
        if (!ours.valid) state.SkipWithError(("the player reported no figures: " + output.substr(0, 400)).c_str());
    }
    fs::remove_all(game);
    addNodeCounters(state, ours, node);
}
BENCHMARK(BM_Script)->Apply(repeatedWithSpread);

}  // namespace

BENCHMARK_MAIN();
