// Our transcode time against the reference tool's on the same large files, in the same
// run and on the same core: scripts/bench-transcoder.sh makes the files, pins this
// binary to one core, and the reference tool inherits that pinning. For every file in
// KITE_BASIS_BENCH_FILES (a folder of .basis files) the reference tool's -unpack mode is
// run a few times and its fastest time per format kept; each of our targets is then
// timed here, and a table of our time / the reference's is printed at the end.
// KITE_BASIS_BENCH_ONLY, when set, keeps only the files whose names contain it.
// Both sides time one whole level, slice decoding included, as an image load does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/transcoder/TopLevelTranscode.h"

namespace {

using kite::basis::ImageLevelInfo;
using kite::basis::TranscoderTarget;

struct TargetName {
    TranscoderTarget target;
    const char* reference;  // the reference tool's name for the format
};

constexpr TargetName kTargets[] = {
    {TranscoderTarget::Etc1Rgb, "ETC1_RGB"},      {TranscoderTarget::Etc2Rgba, "ETC2_RGBA"},
    {TranscoderTarget::Bc1Rgb, "BC1_RGB"},        {TranscoderTarget::Bc3Rgba, "BC3_RGBA"},
    {TranscoderTarget::Bc7Rgba, "BC7_RGBA"},      {TranscoderTarget::Astc4x4Rgba, "ASTC_RGBA"},
    {TranscoderTarget::Pvrtc1Rgb, "PVRTC1_4_RGB"}, {TranscoderTarget::Pvrtc1Rgba, "PVRTC1_4_RGBA"},
    {TranscoderTarget::Rgba32, "RGBA32"},         {TranscoderTarget::Rgb565, "RGB565"},
};

constexpr int kReferenceRuns = 3;

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> basisFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".basis") == 0) names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The reference's fastest milliseconds per format name over a few runs of its -unpack
// mode, which writes its pictures into a scratch folder that is removed afterwards.
std::map<std::string, double> referenceTimes(const std::string& tool, const std::string& file) {
    std::map<std::string, double> fastest;
    const char* tmp = getenv("TMPDIR");
    std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/kite-basis-bench-XXXXXX";
    if (mkdtemp(scratch.data()) == nullptr) return fastest;
    const std::string command = "cd '" + scratch + "' && '" + tool + "' -unpack -no_ktx -no_multithreading -file '" +
                                file + "' 2>&1";
    for (int run = 0; run < kReferenceRuns; ++run) {
        FILE* out = popen(command.c_str(), "r");
        if (out == nullptr) break;
        char line[512];
        while (fgets(line, sizeof line, out) != nullptr) {
            char format[64];
            double ms = 0;
            const char* pattern = "Transcode of image %*u level 0 res %*ux%*u format %63s succeeded in %lf ms";
            if (sscanf(line, pattern, format, &ms) != 2) continue;
            auto [at, isNew] = fastest.emplace(format, ms);
            if (!isNew) at->second = std::min(at->second, ms);
        }
        pclose(out);
    }
    std::system(("rm -rf '" + scratch + "'").c_str());
    return fastest;
}

struct Row {
    std::string file;
    std::string target;
    double referenceMs;
    double ourMs = 0;
};

std::vector<Row>& rows() {
    static std::vector<Row> all;
    return all;
}

void transcodeLevel(benchmark::State& state, std::vector<uint8_t> bytes, TranscoderTarget target, size_t row) {
    ImageLevelInfo info;
    if (!kite::basis::timeTopLevel(state, bytes, target, info)) return;
    state.counters["reference_ms"] = rows()[row].referenceMs;
}

// Keeps each run's time per iteration for the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name() + "/";
            for (Row& row : rows()) {
                const std::string prefix = "ratio/" + row.file + "/" + row.target + "/";
                if (name.compare(0, prefix.size(), prefix) == 0 && !run.error_occurred && run.iterations > 0)
                    row.ourMs = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void printTable() {
    printf("\n%-22s %-14s %10s %10s %7s\n", "file", "target", "ours ms", "ref ms", "ratio");
    for (const Row& row : rows()) {
        if (row.ourMs <= 0) continue;
        printf("%-22s %-14s %10.2f %10.2f %7.2f\n", row.file.c_str(), row.target.c_str(), row.ourMs, row.referenceMs,
               row.ourMs / row.referenceMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* folder = getenv("KITE_BASIS_BENCH_FILES");
    const char* tool = getenv("KITE_BASISU");
    if (folder == nullptr || tool == nullptr) {
        // Run with the other benchmarks, it has no files to measure: not a failure.
        printf("skipped: scripts/bench-transcoder.sh makes the files and runs this benchmark\n");
        return 0;
    }
    const char* only = getenv("KITE_BASIS_BENCH_ONLY");
    for (const std::string& name : basisFiles(folder)) {
        if (only != nullptr && name.find(only) == std::string::npos) continue;
        const std::string path = std::string(folder) + "/" + name;
        const std::map<std::string, double> reference = referenceTimes(tool, path);
        const std::vector<uint8_t> bytes = readFile(path);
        const std::string file = name.substr(0, name.size() - 6);
        for (const TargetName& t : kTargets) {
            const auto found = reference.find(t.reference);
            if (found == reference.end()) continue;
            rows().push_back({file, t.reference, found->second});
            benchmark::RegisterBenchmark(("ratio/" + file + "/" + t.reference).c_str(), transcodeLevel, bytes, t.target,
                                         rows().size() - 1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable();
    benchmark::Shutdown();
    return 0;
}
