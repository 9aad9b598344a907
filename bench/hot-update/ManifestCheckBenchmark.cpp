// The steps of a first check of a manifest of 300,000 assets (about 25 MB), every asset
// changed: parsing the local and the remote manifest, comparing them, recording every
// asset as pending and saving the staging manifest. Goal: under 2 s in all.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "hot-update/Manifest.h"

namespace {

using kite::extension::AssetDownloadState;
using kite::extension::Manifest;

constexpr int kAssets = 300000;

std::string manifestText(const std::string& version, const std::string& md5Suffix) {
    std::string text = "{\"version\": \"" + version + "\", \"packageUrl\": \"http://127.0.0.1:1/\", \"assets\": {";
    for (int i = 0; i < kAssets; ++i) {
        if (i > 0) text += ", ";
        text += "\"res/raw-assets/folder" + std::to_string(i % 97) + "/asset" + std::to_string(i) +
                ".png\": {\"size\": 12345, \"md5\": \"0123456789abcdef0123456789ab" + md5Suffix + "\"}";
    }
    return text + "}}";
}

// Milliseconds since the last lap, the clock moved on.
double lap(std::chrono::steady_clock::time_point& since) {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - since).count();
    since = now;
    return ms;
}

void BM_FirstCheckOfAManifest(benchmark::State& state) {
    const std::string local = manifestText("1.0.0", "v1v1");
    const std::string remote = manifestText("1.0.1", "v2v2");
    const std::string saved = std::string(P_tmpdir) + "/kite-manifest-check-bench.manifest";
    for (auto _ : state) {
        auto since = std::chrono::steady_clock::now();
        auto* localManifest = new Manifest(local, "/tmp/");
        state.counters["parse_local_ms"] = lap(since);
        auto* remoteManifest = new Manifest(remote, "/tmp/");
        state.counters["parse_remote_ms"] = lap(since);
        const auto diff = localManifest->diffAgainst(*remoteManifest);
        state.counters["compare_ms"] = lap(since);
        for (const auto& entry : diff) remoteManifest->setAssetState(entry.first, AssetDownloadState::Pending);
        remoteManifest->setUpdating(true);
        state.counters["record_states_ms"] = lap(since);
        benchmark::DoNotOptimize(remoteManifest->saveJson(saved));
        state.counters["save_ms"] = lap(since);
        state.counters["changed"] = static_cast<double>(diff.size());
        localManifest->release();
        remoteManifest->release();
    }
    std::remove(saved.c_str());
    state.counters["manifest_mb"] = static_cast<double>(remote.size()) / 1e6;
}
BENCHMARK(BM_FirstCheckOfAManifest)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
