#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "audio/AudioCache.h"
#include "audio/AudioPlayer.h"
#include "tests/audio/AudioTestFiles.h"
#include "tests/audio/WaitFor.h"
#include "tests/foundation/files/TestFiles.h"

namespace kite {
namespace {

using Clock = std::chrono::steady_clock;

// OpenAL Soft's null device: it mixes in real time without a sound card, so no source can
// get through its sound faster than the sound lasts.
class RealTimeDevice {
public:
    RealTimeDevice() {
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ALSOFT_CONF", "/dev/null", 1);
        _device = alcOpenDevice(nullptr);
        if (_device != nullptr) _context = alcCreateContext(_device, nullptr);
        if (_context != nullptr) alcMakeContextCurrent(_context);
    }
    ~RealTimeDevice() {
        alcMakeContextCurrent(nullptr);
        if (_context != nullptr) alcDestroyContext(_context);
        if (_device != nullptr) alcCloseDevice(_device);
    }
    bool isOpen() const { return _context != nullptr; }

private:
    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
};

// Threads that keep every core busy while they live.
class BusyCores {
public:
    BusyCores() {
        unsigned count = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i) {
            _threads.emplace_back([this] {
                volatile uint64_t spin = 0;
                while (!_stop) spin = spin + 1;
            });
        }
    }
    ~BusyCores() {
        _stop = true;
        for (std::thread& thread : _threads) thread.join();
    }

private:
    std::atomic<bool> _stop{false};
    std::vector<std::thread> _threads;
};

TEST(AudioPlayerLoadTest, TwentyFourStreamsUnderLoadNeverEndBeforeTheirSoundIsOver) {
    constexpr int kPlayers = 24;
    constexpr uint32_t kRate = 44100;
    // Just past the whole-file limit, so it streams: about 12 s.
    constexpr uint32_t kFrames = 1048576 / 2 + kRate / 2;
    RealTimeDevice device;
    ASSERT_TRUE(device.isOpen());
    test::TempDirectory dir;
    test::writeWav(dir / "music.wav", 1, kRate, test::sweepSamples(kRate, kFrames));
    AudioCache cache;
    cache.setFullPath(dir / "music.wav");
    cache.createLoadingTask()();
    ASSERT_EQ(cache.getState(), AudioCache::State::READY);
    ASSERT_NE(cache.getQueueBufferFrames(), 0u);

    ALuint sources[kPlayers];
    alGenSources(kPlayers, sources);
    ASSERT_EQ(alGetError(), AL_NO_ERROR);
    BusyCores load;
    std::vector<std::unique_ptr<AudioPlayer>> players;
    std::vector<Clock::time_point> started;
    for (ALuint source : sources) {
        players.push_back(std::make_unique<AudioPlayer>());
        players.back()->setCache(&cache);
        players.back()->setSource(source);
        started.push_back(Clock::now());
        ASSERT_TRUE(players.back()->play2d());
    }
    auto soundLength = std::chrono::duration<double>(static_cast<double>(kFrames) / kRate);
    std::vector<bool> finished(kPlayers, false);
    int left = kPlayers;
    ASSERT_TRUE(test::waitFor(
        [&] {
            for (int i = 0; i < kPlayers; ++i) {
                if (finished[i] || !players[i]->isFinished()) continue;
                finished[i] = true;
                --left;
                // A lower bound only: a slow machine can make it later, never earlier.
                EXPECT_GE(std::chrono::duration<double>(Clock::now() - started[i]).count(),
                          soundLength.count() - 0.05)
                    << "player " << i << " ended early";
            }
            return left == 0;
        },
        std::chrono::seconds(120)));
    players.clear();
    alDeleteSources(kPlayers, sources);
}

}  // namespace
}  // namespace kite
