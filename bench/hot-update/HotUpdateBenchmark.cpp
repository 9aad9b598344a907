// One whole update from a loopback server: 500 files of 8 KiB and a 16 MiB package of 200
// files, 32 downloads at once, checked, extracted and installed; next to the curl tool
// fetching the same URLs with --parallel --parallel-max 32 followed by unzip, in the same
// run. "x_curl_unzip" on the manager's line is its time over curl's and unzip's (goal: 2
// or less). The main loop is played by polling the scheduler every millisecond.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/AsyncTaskPool.h"
#include "foundation/Scheduler.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FileUtilsLinux.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "hot-update/AssetsManagerEx.h"
#include "hot-update/EventAssetsManagerEx.h"
#include "hot-update/FileDigest.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;
using kite::extension::AssetsManagerEx;
using kite::extension::EventAssetsManagerEx;
using kite::extension::HotUpdateEventCode;

// The small files add up to 500 * 8192 = 4,096,000 bytes, so the package carries about four fifths
// of the bytes and the small files most of the requests.
constexpr int kSmallFiles = 500;
constexpr size_t kSmallFileSize = 8 * 1024;
constexpr int kPackedFiles = 200;
constexpr size_t kPackageSize = 16 * 1024 * 1024;
constexpr int kParallel = 32;

// Takes the low byte of each generator draw. Such bytes hardly compress, so package.zip stays
// close to the size of its contents.
std::string randomBytes(std::mt19937& random, size_t size) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

// Makes the parent folders first, because an ofstream does not create them. The temporary stream
// closes at the end of its statement, so the file is complete on return.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The served files, the game's bundle and the server, made once for both benchmarks.
class UpdateBench {
public:
    // Built on the first call, which both benchmarks make before their timing loop, so the setup
    // is in neither result. The destructor runs at process exit and removes the folder.
    static UpdateBench& instance() {
        static UpdateBench bench;
        return bench;
    }

    const fs::path& root() const { return _root; }
    const std::vector<std::string>& paths() const { return _paths; }
    std::string url(const std::string& path) const { return _server.url("/" + path); }
    bool ready() const { return _ready; }

private:
    // The order matters: the files must exist before they are zipped, read into the routes and
    // hashed for the manifest. The bundle and its folders are set before the first
    // FileUtils::getInstance().
    UpdateBench() {
        const char* tmp = std::getenv("TMPDIR");
        _root = fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / ("kite-hot-update-bench-" + std::to_string(getpid()));
        fs::remove_all(_root);
        // A fixed seed gives the same bytes in each run, so results can be compared between runs.
        std::mt19937 random(7);
        const fs::path served = _root / "served";
        for (int i = 0; i < kSmallFiles; ++i) {
            // Fifty files share a folder, so 500 files fill ten: file 123 becomes
            // res/2/file123.bin.
            std::string path = "res/" + std::to_string(i / 50) + "/file" + std::to_string(i) + ".bin";
            writeFile(served / path, randomBytes(random, kSmallFileSize));
            _paths.push_back(path);
        }
        for (int i = 0; i < kPackedFiles; ++i) {
            // Integer division gives 83,886 bytes per entry, 16,777,200 in total, 16 bytes under
            // kPackageSize.
            writeFile(_root / "pack" / "packed" / ("entry" + std::to_string(i) + ".bin"),
                      randomBytes(random, kPackageSize / kPackedFiles));
        }
        fs::create_directories(served);
        // Changing into pack first makes the entry names start with packed/ instead of carrying
        // the scratch path.
        std::string zip = "cd '" + (_root / "pack").string() + "' && zip -q -r '" + (served / "package.zip").string() + "' packed";
        _ready = std::system(zip.c_str()) == 0;
        _paths.push_back("package.zip");
        for (const std::string& path : _paths) {
            // The body is read once into memory, so no handler reads the disk while an update is
            // timed. Copies of the handler share it through the pointer.
            auto body = std::make_shared<std::string>(readFile(served / path));
            _server.route("/" + path, [body](kite::testing::LoopbackHttpServer::Exchange& exchange) {
                exchange.respond(200, {{"Content-Type", "application/octet-stream"}}, *body);
            });
        }
        // Captures this and reads _remoteManifest at the time of a request, so the text can be
        // assigned further down, after the server has started. The benchmarks get the instance
        // only once the constructor is done.
        _server.route("/project.manifest", [this](kite::testing::LoopbackHttpServer::Exchange& exchange) {
            exchange.respond(200, {}, _remoteManifest);
        });
        // start() stands on the left so that it runs even when zip failed; _ready is true only if
        // both succeeded.
        _ready = _server.start() && _ready;
        _remoteManifest = manifest("1.0.1", true);
        // The bundled manifest is older and lists no assets, so all 501 served paths are new to
        // the game.
        writeFile(_root / "bundle" / "project.manifest", manifest("1.0.0", false));
        kite::FileUtilsLinux::setBundleRoot((_root / "bundle").string() + "/");
        kite::FileUtilsLinux::setDocumentsDirectory((_root / "documents").string() + "/");
        kite::FileUtils::getInstance();
    }

    ~UpdateBench() {
        // Stopped before the members go: _remoteManifest is declared after _server, so it is
        // destroyed first, and the manifest handler reads it.
        _server.stop();
        fs::remove_all(_root);
    }

    // Reads size and MD5 from the served files, so with assets it must run after they are written.
    // An entry looks like "res/0/file1.bin": {"md5": "...", "size": 8192}; only package.zip also
    // gets "compressed": true. Paths go in unescaped, which holds for the plain names made above.
    std::string manifest(const std::string& version, bool withAssets) const {
        std::string json = "{\"version\": \"" + version + "\", \"packageUrl\": \"" + _server.url("/") +
                           "\", \"remoteManifestUrl\": \"" + _server.url("/project.manifest") + "\", \"assets\": {";
        if (withAssets) {
            for (size_t i = 0; i < _paths.size(); ++i) {
                const std::string& path = _paths[i];
                std::string md5 = kite::extension::FileDigest::md5OfFile((_root / "served" / path).string());
                json += (i == 0 ? "" : ", ") + ("\"" + path + "\": {\"md5\": \"" + md5 + "\", \"size\": " +
                                                std::to_string(fs::file_size(_root / "served" / path)) +
                                                (path == "package.zip" ? ", \"compressed\": true}" : "}"));
            }
        }
        return json + "}}";
    }

    fs::path _root;
    std::vector<std::string> _paths;
    kite::testing::LoopbackHttpServer _server;
    std::string _remoteManifest;
    bool _ready = false;
};

// Mean seconds of one curl and unzip pass, set by the first benchmark for the second. It stays 0
// when that one fails or is filtered out, and the ratio is then left out.
double curlSeconds = 0;

void CurlParallelThenUnzip(benchmark::State& state) {
    UpdateBench& bench = UpdateBench::instance();
    if (!bench.ready()) {
        state.SkipWithError("cannot make the served files or start the server");
        return;
    }
    const fs::path out = bench.root() / "curl";
    const fs::path config = bench.root() / "curl.config";
    {
        std::ofstream list(config);
        for (const std::string& path : bench.paths()) {
            list << "url = \"" << bench.url(path) << "\"\noutput = \"" << (out / path).string() << "\"\n";
        }
    }
    // With -f an HTTP error becomes a non-zero exit status, which the loop below reports as a
    // failure.
    const std::string fetch = "curl -s -f --no-progress-meter --parallel --parallel-max " + std::to_string(kParallel) +
                              " --create-dirs -K '" + config.string() + "'";
    const std::string extract = "unzip -q -o '" + (out / "package.zip").string() + "' -d '" + out.string() + "'";
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        if (std::system(fetch.c_str()) != 0 || std::system(extract.c_str()) != 0) {
            state.SkipWithError("curl or unzip failed");
            return;
        }
        // Kept beside the benchmark's own timing because the other benchmark needs the figure.
        // Removing the old output is in neither.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    curlSeconds = total / static_cast<double>(state.iterations());
}

void AssetsManagerUpdate(benchmark::State& state) {
    UpdateBench& bench = UpdateBench::instance();
    if (!bench.ready()) {
        state.SkipWithError("cannot make the served files or start the server");
        return;
    }
    auto scheduler = std::make_shared<kite::Scheduler>();
    // Session and task pool get the same scheduler, which the polling loop below updates on this
    // thread.
    kite::host::UrlSessionConfiguration::setMainScheduler(scheduler);
    kite::AsyncTaskPool::getInstance()->setScheduler(scheduler);
    const std::string storage = (bench.root() / "documents" / "hotfix").string() + "/";
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Storage and its _temp sibling both go, so no iteration finds files or a half-done update
        // from the one before.
        fs::remove_all(storage);
        fs::remove_all(bench.root() / "documents" / "hotfix_temp");
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        auto* manager = new AssetsManagerEx("project.manifest", storage);
        manager->setMaxConcurrentTask(kParallel);
        // -1 while the update runs, 0 when finished, 1 when failed. Other events leave it alone
        // and the polling goes on.
        int outcome = -1;
        manager->setEventCallback([&outcome](EventAssetsManagerEx* event) {
            auto code = static_cast<HotUpdateEventCode>(event->getEventCode());
            if (code == HotUpdateEventCode::UpdateFinished) outcome = 0;
            if (code == HotUpdateEventCode::UpdateFailed) outcome = 1;
        });
        manager->update();
        while (outcome < 0) {
            scheduler->update(0.001f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Taken before release(), so tearing down the manager is not part of the ratio.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        manager->release();
        if (outcome != 0) {
            state.SkipWithError("the update failed");
            // Leaves the loop without returning, so that the schedulers are still detached below.
            break;
        }
    }
    kite::AsyncTaskPool::getInstance()->setScheduler(nullptr);
    kite::host::UrlSessionConfiguration::setMainScheduler(nullptr);
    if (curlSeconds > 0 && state.iterations() > 0) {
        // Mean over mean: 3 s per update against 2 s for curl and unzip gives 1.5.
        state.counters["x_curl_unzip"] = total / static_cast<double>(state.iterations()) / curlSeconds;
    }
}

// Registered first so that curlSeconds is set when the manager's benchmark runs. Real time is used
// because the work happens largely in child processes and other threads, which this thread's CPU
// time would miss.
BENCHMARK(CurlParallelThenUnzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(AssetsManagerUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
