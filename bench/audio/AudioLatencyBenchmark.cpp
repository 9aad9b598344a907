// Load-to-play latency of the audio engine: from `play2d` to the change to playing that
// the engine posts to the main thread, for a 1 MiB-PCM WAV (played whole) and a 10 s and
// a 3-minute MP3 (streamed), cold (the file is uncached before each play) and cached.
// Next to the cold case, a bare loop in the same run does only what the engine must
// before a sound starts (decode the whole file, or three 0.1 s chunks, with the same
// decoder; fill OpenAL buffers; start one source on the same device); `cold_ratio`, the
// median cold play over the median bare one, is the goal's ratio (at most 1.3), and
// `paired_ratio` the median of each cold play over the bare one next to it.
// Both sides run under the same conditions, taking turns play by play: the bare work runs
// as a task of the engine's own loading threads (timed from the task's start, so the
// engine alone pays its hand-over), while the main thread pumps its scheduler exactly as
// it does while the engine loads. On this shared host the speed of one core changes in
// spells (opening the WAV, most of the work, takes 6.5 ms in one and 10.5 ms in another,
// in thread CPU time), and the loading thread and the main thread sit on different cores:
// a bare loop run on the main thread compared the speed of two cores as much as the two
// paths, swinging the ratio between 1.0 and 1.7 from run to run. Pinned to one core,
// both paths agree within a few per cent.
// A cached sound should play within one update interval plus one frame (`cached_ms` at
// most 66.7). Each case runs five repetitions; judge by the "_median" lines, next to
// "load_1m", the machine's load average while they ran. Files are made in a scratch
// folder in TMPDIR with the ffmpeg command line, removed at exit; the sound goes to
// OpenAL Soft's null device.
#include <benchmark/benchmark.h>

#include <AL/al.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "audio/AudioDecoder.h"
#include "audio/AudioEngine.h"
#include "foundation/Scheduler.h"
#include "foundation/files/FileUtils.h"
#include "platform/Application.h"
#include "tests/audio/AudioTestFiles.h"
#include "tests/support/ScratchFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string& scratchFolder() {
    static std::string folder;
    return folder;
}

void removeScratchFolder() {
    std::error_code ignored;
    if (!scratchFolder().empty()) std::filesystem::remove_all(scratchFolder(), ignored);
}

const std::string& scratch() {
    static const std::string directory = [] {
        scratchFolder() = kite::testing::makeScratchFolder("kite-latency");
        // At exit, also when the library ends the run itself (--help, a bad flag).
        if (!scratchFolder().empty()) std::atexit(removeScratchFolder);
        return (scratchFolder().empty() ? kite::testing::temporaryRoot() : scratchFolder()) + "/";
    }();
    return directory;
}

double milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

std::string wholeWav() {
    const std::string path = scratch() + "whole.wav";
    // 524,288 mono frames: exactly the 1 MiB of PCM that is still decoded whole.
    kite::test::writeWav(path, 1, 44100, kite::test::toneSamples(44100, 1, 524288, 440, 8000));
    return path;
}

std::string mp3(int seconds) {
    const std::string path = scratch() + "tone" + std::to_string(seconds) + ".mp3";
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i 'sine=frequency=440:sample_rate="
                                "44100:duration=" + std::to_string(seconds) + "' -ac 2 -c:a libmp3lame -b:a 192k '" +
                                path + "'";
    return std::system(command.c_str()) == 0 ? path : "";
}

void startEngine() {
    static bool started = [] {
        setenv("ALSOFT_DRIVERS", "null", 0);
        new kite::Application("audio latency", 16, 16);
        kite::FileUtils::getInstance()->setSearchPaths({});
        return kite::AudioEngine::lazyInit();
    }();
    (void)started;
}

// Runs the main thread's scheduler until done() holds, as a frame would run it at once.
void pumpMainThreadUntil(const std::function<bool()>& done) {
    kite::Scheduler& scheduler = *kite::Application::getScheduler();
    Clock::time_point last = Clock::now();
    while (!done()) {
        const Clock::time_point now = Clock::now();
        scheduler.update(std::chrono::duration<float>(now - last).count());
        last = now;
        // Before yielding: a thread the play just made (a stream's feeder) may hold this
        // core for its start, long after the change to playing already arrived.
        if (done()) break;
        // Yielding, not sleeping: a sleep's own wake-up would be measured as the engine's.
        std::this_thread::yield();
    }
}

// From play2d to the posted change to playing, pumping the main thread meanwhile.
double engineLatency(const std::string& path) {
    const Clock::time_point start = Clock::now();
    const int id = kite::AudioEngine::play2d(path);
    pumpMainThreadUntil([id] { return id < 0 || kite::AudioEngine::getState(id) == 1; });
    const double elapsed = milliseconds(start);
    kite::AudioEngine::stop(id);
    return elapsed;
}

// What the engine cannot avoid before a sound starts, done directly.
double bareWork(const std::string& path, bool streamed, ALuint source) {
    const Clock::time_point start = Clock::now();
    kite::AudioDecoder decoder;
    if (!decoder.open(path.c_str())) return 0;
    const ALenum format = decoder.getChannelCount() > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    const auto rate = static_cast<ALsizei>(decoder.getSampleRate());
    ALuint buffers[3] = {};
    if (streamed) {
        const uint32_t chunk = decoder.getSampleRate() / 10;
        std::vector<char> pcm(static_cast<size_t>(chunk) * decoder.getBytesPerFrame());
        alGenBuffers(3, buffers);
        for (ALuint buffer : buffers) {
            decoder.readPadded(chunk, pcm.data());
            alBufferData(buffer, format, pcm.data(), static_cast<ALsizei>(pcm.size()), rate);
        }
        alSourceQueueBuffers(source, 3, buffers);
    } else {
        std::vector<char> pcm(static_cast<size_t>(decoder.getTotalFrames()) * decoder.getBytesPerFrame());
        decoder.read(decoder.getTotalFrames(), pcm.data());
        alGenBuffers(1, buffers);
        alBufferData(buffers[0], format, pcm.data(), static_cast<ALsizei>(pcm.size()), rate);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffers[0]));
    }
    alSourcePlay(source);
    const double elapsed = milliseconds(start);
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteBuffers(streamed ? 3 : 1, buffers);
    return elapsed;
}

// The bare work on one of the engine's loading threads, the main thread pumping as it
// does while the engine loads.
double bareLatency(const std::string& path, bool streamed, ALuint source) {
    // Shared, so a task the pool would run only after this call gave up finds them alive.
    auto elapsed = std::make_shared<double>(0);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    kite::AudioEngine::addWorkerTask([=] {
        *elapsed = bareWork(path, streamed, source);
        finished->store(true, std::memory_order_release);
    });
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    pumpMainThreadUntil([&] { return finished->load(std::memory_order_acquire) || Clock::now() > deadline; });
    return finished->load(std::memory_order_acquire) ? *elapsed : 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void loadToPlay(benchmark::State& state, const std::string& path, bool streamed) {
    startEngine();
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    ALuint source = 0;
    alGenSources(1, &source);
    std::vector<double> cold;
    std::vector<double> bare;
    std::vector<double> cached;
    std::vector<double> pairs;
    bool bareFirst = false;
    for (auto _ : state) {
        // Taking turns: whichever runs second finds the decoder's code and tables warm.
        bareFirst = !bareFirst;
        if (bareFirst) bare.push_back(bareLatency(path, streamed, source));
        kite::AudioEngine::uncache(path);
        cold.push_back(engineLatency(path));
        if (!bareFirst) bare.push_back(bareLatency(path, streamed, source));
        cached.push_back(engineLatency(path));
        if (bare.back() > 0) pairs.push_back(cold.back() / bare.back());
        state.SetIterationTime(cold.back() / 1000);
    }
    alDeleteSources(1, &source);
    // Medians: a worker thread that waits for a core on a loaded machine spoils single plays.
    state.counters["cold_ms"] = median(cold);
    state.counters["bare_ms"] = median(bare);
    state.counters["cold_ratio"] = median(cold) / median(bare);
    if (!pairs.empty()) state.counters["paired_ratio"] = median(pairs);
    state.counters["cached_ms"] = median(cached);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load_1m"] = load[0];
}

BENCHMARK_CAPTURE(loadToPlay, wav_1MiB_whole, wholeWav(), false)
    ->UseManualTime()->Iterations(16)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadToPlay, mp3_10s_streamed, mp3(10), true)
    ->UseManualTime()->Iterations(16)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadToPlay, mp3_3min_streamed, mp3(180), true)
    ->UseManualTime()->Iterations(8)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
