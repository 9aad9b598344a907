// Decoding throughput of the audio decoder in MB/s of 16-bit PCM, for a 60 s stereo WAV,
// MP3 and AAC file, each next to the ffmpeg command line decoding the same file to PCM in
// the same run (goal: ratio ≥ 0.8); and a 60 s soak of 24 streams on the real-time null
// device with every core busy, counting streams that ended before their sound was over
// (goal: 0). The files are made with the ffmpeg command line in TMPDIR.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/AudioCache.h"
#include "audio/AudioDecoder.h"
#include "tests/audio/AudioTestFiles.h"
#include "tests/audio/RealTimeLoad.h"
#include "tests/support/ScratchFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

// A folder under TMPDIR for the run's files, left for the system to clear.
const std::string& scratch() {
    static const std::string directory = [] {
        const std::string made = kite::testing::makeScratchFolder("kite-audio");
        return (made.empty() ? kite::testing::temporaryRoot() : made) + "/";
    }();
    return directory;
}

// A 60 s stereo tone with some noise, so the codecs have real work; made once per format.
std::string encodedFile(const std::string& extension, const std::string& codecOptions) {
    std::string path = scratch() + "music." + extension;
    std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
                          "'sine=frequency=440:sample_rate=44100:duration=60' -f lavfi -i "
                          "'anoisesrc=color=pink:amplitude=0.05:sample_rate=44100:duration=60' "
                          "-filter_complex amix=inputs=2 -ac 2 " + codecOptions + " '" + path + "'";
    if (std::system(command.c_str()) != 0) return "";
    return path;
}

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// PCM bytes decoded.
size_t decodeWithOurs(const std::string& path) {
    kite::AudioDecoder decoder;
    if (!decoder.open(path.c_str())) return 0;
    std::vector<char> buffer(4096 * decoder.getBytesPerFrame());
    size_t bytes = 0;
    while (uint32_t frames = decoder.read(4096, buffer.data())) bytes += frames * decoder.getBytesPerFrame();
    return bytes;
}

bool decodeWithFfmpeg(const std::string& path) {
    std::string command = "ffmpeg -hide_banner -loglevel error -threads 1 -i '" + path + "' -f s16le -y /dev/null";
    return std::system(command.c_str()) == 0;
}

void decodeThroughput(benchmark::State& state, const char* extension, const char* codecOptions) {
    std::string path = encodedFile(extension, codecOptions);
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    double oursSeconds = 0;
    double ffmpegSeconds = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        bytes = decodeWithOurs(path);
        double ours = seconds(start);
        start = Clock::now();
        if (!decodeWithFfmpeg(path)) {
            state.SkipWithError("ffmpeg could not decode the file");
            return;
        }
        ffmpegSeconds += seconds(start);
        oursSeconds += ours;
        state.SetIterationTime(ours);
    }
    double megabytes = static_cast<double>(bytes) / 1e6 * static_cast<double>(state.iterations());
    state.counters["ours_MB/s"] = megabytes / oursSeconds;
    state.counters["ffmpeg_MB/s"] = megabytes / ffmpegSeconds;
    state.counters["ratio"] = ffmpegSeconds / oursSeconds;
}

BENCHMARK_CAPTURE(decodeThroughput, wav, "wav", "-c:a pcm_s16le")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeThroughput, mp3, "mp3", "-c:a libmp3lame -b:a 192k")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeThroughput, aac, "m4a", "-c:a aac -b:a 192k")->UseManualTime()->Unit(benchmark::kMillisecond);

void streamSoak(benchmark::State& state) {
    kite::test::RealTimeDevice device;
    if (!device.isOpen()) {
        state.SkipWithError("no OpenAL null device");
        return;
    }
    std::string path = scratch() + "soak.wav";
    kite::test::writeWav(path, 1, 44100, kite::test::sweepSamples(44100, 60 * 44100));
    kite::AudioCache cache;
    cache.setFullPath(path);
    cache.createLoadingTask()();
    kite::test::StreamSoakResult result;
    for (auto _ : state) result = kite::test::soakStreams(cache, 24, std::chrono::seconds(180));
    state.counters["finished"] = result.finished;
    state.counters["early_ends"] = result.earlyEnds;
}

BENCHMARK(streamSoak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
