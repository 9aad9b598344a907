// Per picture of a 10 s 1280 × 720 H.264 clip at 30 fps: decoding, the BGRA conversion, the
// copy the player hands out and the upload into a texture, next to
// `ffmpeg -threads 1 -benchmark -i CLIP -f null -` on the same clip in the same run
// (goal: ratio ≤ 1.5); and the clip played in real time at 30 fps, counting refreshes whose
// picture was not decoded in time (goal: 0). The clip is made with the ffmpeg command
// line in TMPDIR.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "host/app/RunLoop.h"
#include "host/gl/GLSurface.h"
#include "media-views/MediaPlayer.h"
#include "media-views/VideoDecoder.h"
#include "tests/support/ScratchFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
// Matches the clip made below: 30 pictures a second for 10 s. It has to change together with the
// rate and duration in the ffmpeg command.
constexpr int kFrames = 300;

// The static initialiser encodes the clip on the first call, and later calls return the same path,
// so both benchmarks read one file. A failed encode is remembered as an empty path, on which the
// callers skip.
std::string clip() {
    static const std::string path = [] {
        const std::string made = kite::testing::makeScratchFolder("kite-video");
        const std::string file = (made.empty() ? kite::testing::temporaryRoot() : made) + "/clip.mp4";
        // With -y ffmpeg replaces a clip.mp4 already in the folder instead of stopping over it,
        // which matters when the shared temporary root is the fallback.
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i 'testsrc2=size=1280x720:rate=30:duration=10' "
            "-c:v libx264 -preset veryfast -pix_fmt yuv420p '" + file + "'";
        return std::system(command.c_str()) == 0 ? file : std::string();
    }();
    return path;
}

// ffmpeg's own wall-clock seconds of decoding the clip ("bench: utime=… rtime=…s").
double ffmpegSeconds(const std::string& path) {
    // ffmpeg prints its benchmark line on stderr, while popen reads only stdout, hence the 2>&1.
    const std::string command = "ffmpeg -hide_banner -nostats -threads 1 -benchmark -i '" + path + "' -f null - 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    std::string output;
    char chunk[4096];
    while (size_t read = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, read);
    pclose(pipe);
    std::smatch found;
    // For a line holding "rtime=2.500s" the group captures "2.500" and the result is 2.5. The
    // match points into output, so output has to stay alive and unchanged until stod has read it.
    if (!std::regex_search(output, found, std::regex("rtime=([0-9.]+)s"))) return -1;
    return std::stod(found[1]);
}

void decodeConvertCopyUpload(benchmark::State& state) {
    const std::string path = clip();
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    // The surface only supplies a GL context. Nothing is drawn into it, so its size has no bearing
    // on the uploads.
    kite::GLSurface::Options options;
    options.width = 8;
    options.height = 8;
    std::unique_ptr<kite::GLSurface> surface = kite::GLSurface::create(options);
    if (surface == nullptr || !surface->makeCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Storage is allocated once, outside the timed part, so each picture costs only a sub-image
    // update. The size has to cover the clip's pictures, because glTexSubImage2D rejects a region
    // larger than the texture.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1280, 720, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    std::vector<uint8_t> copy;
    double ours = 0;
    double theirs = 0;
    int frames = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::unique_ptr<kite::VideoDecoder> decoder = kite::VideoDecoder::create();
        if (decoder == nullptr) {
            state.SkipWithError("the video codecs module cannot be loaded");
            return;
        }
        decoder->open(path);
        kite::VideoFrame frame;
        frames = 0;
        while (decoder->nextFrame(frame)) {
            // The vector keeps its capacity between pictures of one size, so after the first one
            // this is a plain copy without an allocation.
            copy.assign(frame.pixels.begin(), frame.pixels.end());
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, copy.data());
            ++frames;
        }
        // Uploads may still be queued when glTexSubImage2D returns. Waiting for them here keeps
        // their cost inside the measured time.
        glFinish();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        ours += seconds;
        state.SetIterationTime(seconds);
        const double peer = ffmpegSeconds(path);
        if (peer <= 0) {
            state.SkipWithError("ffmpeg could not decode the clip");
            return;
        }
        theirs += peer;
    }
    glDeleteTextures(1, &texture);
    // frames holds the last pass only, while ours and theirs are sums over the passes. With 300
    // pictures and 3 passes the divisor is 900, so 1.8 s in total gives 2 ms per frame.
    const double pictures = static_cast<double>(frames) * static_cast<double>(state.iterations());
    state.counters["ours_ms/frame"] = ours * 1000.0 / pictures;
    state.counters["ffmpeg_ms/frame"] = theirs * 1000.0 / pictures;
    state.counters["ratio"] = ours / theirs;
    state.counters["frames"] = frames;
}

// Manual time reports only what SetIterationTime was given, which leaves out the ffmpeg run made
// inside each iteration.
BENCHMARK(decodeConvertCopyUpload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void realTimePlayback(benchmark::State& state) {
    const std::string path = clip();
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    kite::MediaPlayer::setFixedStep(false);
    int late = 0;
    int shown = 0;
    for (auto _ : state) {
        std::shared_ptr<kite::MediaPlayer> player = kite::MediaPlayer::create(path);
        while (player->getStatus() == kite::MediaPlayer::Status::Unknown) kite::host::RunLoop::getMain().drainQueue();
        // The decoder gets its head start while the view appears, as on screen.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        player->play();
        kite::VideoFrame frame;
        const Clock::time_point begin = Clock::now();
        for (int refresh = 0; refresh < kFrames - 1; ++refresh) {
            // Each wake-up is counted from begin, so one slow refresh does not push back the later
            // ones. Refresh 3 wakes at 100,000 + 5,000 µs. The product is computed in int and fits
            // up to refresh 2147.
            std::this_thread::sleep_until(begin + std::chrono::microseconds(refresh * 1000000 / 30 + 5000));
            const double due = refresh / 30.0;
            player->onRefresh(1.0 / 30.0);
            // A picture more than half a frame period older than its due time counts as late: at
            // due 1.0 s, one stamped 0.967 s reaches only 0.983 s and is late. The stamp is read
            // only when copyFrame succeeded.
            if (!player->copyFrame(due, frame) || frame.time + 1.0 / 60.0 < due) ++late;
            ++shown;
        }
    }
    state.counters["refreshes"] = shown;
    state.counters["late"] = late;
}

BENCHMARK(realTimePlayback)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
