/*
 * Provides a real-time null device, a load on every core, and a soak that plays one cache on many
 * sources under that load. soakStreams() starts the players one after another, then polls them
 * until all have ended or the deadline passes, and compares each one's running time with the
 * sound's length. It needs a current context.
 */
#include "tests/audio/RealTimeLoad.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <AL/al.h>

#include "audio/AudioCache.h"
#include "audio/AudioPlayer.h"
#include "tests/audio/WaitFor.h"

namespace kite {
namespace test {

RealTimeDevice::RealTimeDevice() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
    _device = alcOpenDevice(nullptr);
    if (_device != nullptr) _context = alcCreateContext(_device, nullptr);
    if (_context != nullptr) alcMakeContextCurrent(_context);
}

RealTimeDevice::~RealTimeDevice() {
    alcMakeContextCurrent(nullptr);
    if (_context != nullptr) alcDestroyContext(_context);
    if (_device != nullptr) alcCloseDevice(_device);
}

BusyCores::BusyCores() {
    // hardware_concurrency() may return 0 when the count is unknown; one thread is started even
    // then.
    unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i) {
        _threads.emplace_back([this] {
            volatile uint64_t spin = 0;
            while (!_stop) spin = spin + 1;
        });
    }
}

BusyCores::~BusyCores() {
    // The threads spin until they see the flag, so it must be set before joining.
    _stop = true;
    for (std::thread& thread : _threads) thread.join();
}

StreamSoakResult soakStreams(AudioCache& cache, int players, std::chrono::seconds deadline) {
    using Clock = std::chrono::steady_clock;
    std::vector<ALuint> sources(players);
    alGenSources(players, sources.data());
    // Declared before the players start, so the load covers their start and lasts until the
    // function returns.
    BusyCores load;
    std::vector<std::unique_ptr<AudioPlayer>> playing;
    std::vector<Clock::time_point> started;
    for (ALuint source : sources) {
        playing.push_back(std::make_unique<AudioPlayer>());
        playing.back()->setCache(&cache);
        playing.back()->setSource(source);
        // Taken before play2d(), so the time the start itself needs counts as playing time.
        started.push_back(Clock::now());
        playing.back()->play2d();
    }
    // The device cannot play faster than real time: an end sooner than the sound's length
    // (less a little for the start itself) is an end before the sound was over.
    double length = cache.getDuration() - 0.05;
    std::vector<bool> ended(players, false);
    StreamSoakResult result;
    waitFor(
        [&] {
            for (int i = 0; i < players; ++i) {
                // Skips players already counted, so each adds at most one to the totals. For a
                // sound of 12.39 s, an end before 12.34 s counts as early.
                if (ended[i] || !playing[i]->isFinished()) continue;
                ended[i] = true;
                ++result.finished;
                if (std::chrono::duration<double>(Clock::now() - started[i]).count() < length) ++result.earlyEnds;
            }
            return result.finished == players;
        },
        deadline);
    // The players use the sources, so they are destroyed before the sources are deleted.
    playing.clear();
    alDeleteSources(players, sources.data());
    return result;
}

}  // namespace test
}  // namespace kite
