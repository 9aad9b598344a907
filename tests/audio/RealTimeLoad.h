#pragma once

#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace kite {

class AudioCache;

namespace test {

// OpenAL Soft's null device: it mixes in real time without a sound card, so no source can
// get through its sound faster than the sound lasts.
class RealTimeDevice {
public:
    RealTimeDevice();
    ~RealTimeDevice();
    bool isOpen() const { return _context != nullptr; }

private:
    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
};

// Threads that keep every core busy while they live.
class BusyCores {
public:
    BusyCores();
    ~BusyCores();

private:
    std::atomic<bool> _stop{false};
    std::vector<std::thread> _threads;
};

struct StreamSoakResult {
    int finished = 0;
    // Players that reported their end sooner than their sound lasts.
    int earlyEnds = 0;
};

// Plays the streamed cache on `players` sources of the current real-time context at once,
// with every core busy, until all have ended or the deadline passed.
StreamSoakResult soakStreams(AudioCache& cache, int players, std::chrono::seconds deadline);

}  // namespace test
}  // namespace kite
