// The first check of a manifest of 300,000 assets (about 30 MB), every asset changed. One
// benchmark times its steps alone: parsing the local and the remote manifest, comparing
// them, recording every asset as pending and saving the staging manifest. The other runs
// the manager's check against a loopback server while the main loop is played by polling
// the scheduler every millisecond, and reports the longest gap between two polls, the
// longest frame the check caused. Goals: the check under 2 s, no gap over 100 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "foundation/AsyncTaskPool.h"
#include "foundation/Scheduler.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FileUtilsLinux.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "hot-update/AssetsManagerEx.h"
#include "hot-update/EventAssetsManagerEx.h"
#include "hot-update/Manifest.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;
using kite::extension::AssetDownloadState;
using kite::extension::AssetsManagerEx;
using kite::extension::EventAssetsManagerEx;
using kite::extension::HotUpdateEventCode;
using kite::extension::Manifest;

// Both manifests list this many assets under the same paths, so the comparison finds each one on
// both sides.
constexpr int kAssets = 300000;

// This run's own folder under TMPDIR (the system's temporary folder when unset).
fs::path scratchRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp != nullptr && *tmp != '\0' ? tmp : P_tmpdir) /
           ("kite-manifest-check-bench-" + std::to_string(getpid()));
}

// The suffix must have four characters to fill the 28 fixed ones up to an MD5's 32. Paths and
// sizes do not depend on the arguments, so two texts with different suffixes differ in every asset
// by its md5 alone. Asset 100 lands in folder3, as 100 % 97 is 3. An empty manifestUrl leaves its
// key out.
std::string manifestText(const std::string& version, const std::string& md5Suffix,
                         const std::string& packageUrl = "http://127.0.0.1:1/", const std::string& manifestUrl = "") {
    std::string text = "{\"version\": \"" + version + "\", \"packageUrl\": \"" + packageUrl + "\", ";
    if (!manifestUrl.empty()) text += "\"remoteManifestUrl\": \"" + manifestUrl + "\", ";
    text += "\"assets\": {";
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
    // Reuses the reading taken above, so no time is lost between one lap and the next.
    since = now;
    return ms;
}

// Both texts are built before the loop, so generating them is not measured. Each step's result
// feeds the next, so the laps must keep this order.
void BM_FirstCheckOfAManifest(benchmark::State& state) {
    const std::string local = manifestText("1.0.0", "v1v1");
    const std::string remote = manifestText("1.0.1", "v2v2");
    const fs::path root = scratchRoot();
    fs::create_directories(root);
    const std::string storage = root.string() + "/";
    const std::string saved = storage + "checked.manifest";
    for (auto _ : state) {
        auto since = std::chrono::steady_clock::now();
        auto* localManifest = new Manifest(local, storage);
        state.counters["parse_local_ms"] = lap(since);
        auto* remoteManifest = new Manifest(remote, storage);
        state.counters["parse_remote_ms"] = lap(since);
        // Called on the local manifest with the remote one as argument; the changes are then
        // recorded in the remote manifest.
        const auto diff = localManifest->changesOn(*remoteManifest);
        state.counters["compare_ms"] = lap(since);
        // States and the updating flag are set before saveJson, so that the saved file is written
        // from a manifest that already carries them.
        remoteManifest->setChangedAssetStates(diff, AssetDownloadState::Pending);
        remoteManifest->setUpdating(true);
        state.counters["record_states_ms"] = lap(since);
        // Keeps the result in use; it is not checked, so a failed save would show only in the
        // timing.
        benchmark::DoNotOptimize(remoteManifest->saveJson(saved));
        state.counters["save_ms"] = lap(since);
        // Every md5 differs, so 300,000 is the expected count; another number means the run
        // measured different work.
        state.counters["changed"] = static_cast<double>(diff.size());
        localManifest->release();
        remoteManifest->release();
    }
    fs::remove_all(root);
    state.counters["manifest_mb"] = static_cast<double>(remote.size()) / 1e6;
}

void BM_ManagerCheckWhileFramesRun(benchmark::State& state) {
    const fs::path root = scratchRoot();
    fs::remove_all(root);
    kite::testing::LoopbackHttpServer server;
    // Empty when the route is made, because the manifest contains the server's URLs and is written
    // only after start(). The handler shares the string and reads it on request, and no request is
    // made before checkUpdate().
    auto remote = std::make_shared<std::string>();
    server.route("/project.manifest",
                 [remote](kite::testing::LoopbackHttpServer::Exchange& exchange) { exchange.respond(200, {}, *remote); });
    if (!server.start()) {
        state.SkipWithError("cannot start the server");
        // Returning here needs no cleanup of the schedulers, which are not set yet.
        return;
    }
    *remote = manifestText("1.0.1", "v2v2", server.url("/"), server.url("/project.manifest"));
    fs::create_directories(root / "bundle");
    // The stream is a temporary, closed at the end of the statement, so the bundled manifest is
    // complete before the manager loads it.
    std::ofstream(root / "bundle" / "project.manifest")
        << manifestText("1.0.0", "v1v1", server.url("/"), server.url("/project.manifest"));
    kite::FileUtilsLinux::setBundleRoot((root / "bundle").string() + "/");
    kite::FileUtilsLinux::setDocumentsDirectory((root / "documents").string() + "/");
    kite::FileUtils::getInstance();
    auto scheduler = std::make_shared<kite::Scheduler>();
    kite::host::UrlSessionConfiguration::setMainScheduler(scheduler);
    kite::AsyncTaskPool::getInstance()->setScheduler(scheduler);
    const std::string storage = (root / "documents" / "hotfix").string() + "/";
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto* manager = new AssetsManagerEx("project.manifest", storage);
        bool found = false;
        int lastCode = -1;
        // Any event but Progress ends the wait, errors included; lastCode then tells which one
        // came. It stays -1 if no event arrives. Both variables are captured by reference and live
        // as long as the iteration, which also releases the manager.
        manager->setEventCallback([&found, &lastCode](EventAssetsManagerEx* event) {
            lastCode = event->getEventCode();
            found = found || static_cast<HotUpdateEventCode>(lastCode) != HotUpdateEventCode::Progress;
        });
        const auto start = Clock::now();
        // Starting from the same instant puts the time checkUpdate() itself blocks this thread
        // into the first gap.
        auto lastPoll = start;
        double longestGapMs = 0;
        manager->checkUpdate();
        // Bounds the wait to 60 s; a check that has not ended by then is reported below as an
        // error.
        const auto deadline = start + std::chrono::seconds(60);
        while (!found && Clock::now() < deadline) {
            scheduler->update(0.001f);
            const auto now = Clock::now();
            // A gap runs from the end of one scheduler update to the end of the next, so it
            // includes the sleep: an update that takes 40 ms shows as at least 41 ms. Work on
            // other threads counts only as far as it delays this one.
            longestGapMs = std::max(longestGapMs, std::chrono::duration<double, std::milli>(now - lastPoll).count());
            lastPoll = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.counters["check_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.counters["longest_frame_gap_ms"] = longestGapMs;
        state.counters["files"] = manager->getTotalFiles();
        // Only a found version counts as success, since any other ending means the full comparison
        // was not what got timed. The loop body carries on, so the manager is still released.
        if (static_cast<HotUpdateEventCode>(lastCode) != HotUpdateEventCode::NewVersionFound) {
            state.SkipWithError(("the check ended with event " + std::to_string(lastCode)).c_str());
        }
        manager->release();
    }
    // Detached after the last manager is released, so neither global keeps using this function's
    // scheduler.
    kite::AsyncTaskPool::getInstance()->setScheduler(nullptr);
    kite::host::UrlSessionConfiguration::setMainScheduler(nullptr);
    server.stop();
    fs::remove_all(root);
}
// First: its game folder must be set before anything makes the file utilities.
BENCHMARK(BM_ManagerCheckWhileFramesRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// With a single iteration the counters describe that one run; more iterations would overwrite them
// each time.
BENCHMARK(BM_FirstCheckOfAManifest)->Unit(benchmark::kMillisecond)->Iterations(1);


}  // namespace

BENCHMARK_MAIN();
