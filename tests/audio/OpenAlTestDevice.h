#pragma once

#include <AL/alc.h>

#include <cstdint>
#include <vector>

namespace kite::test {

// An OpenAL context made current for the whole process, on OpenAL Soft's loopback device:
// the test itself pulls the mixed sound out, frame-exact and without a sound card. The
// device mixes one channel of floats at the given rate.
class OpenAlTestDevice {
public:
    explicit OpenAlTestDevice(int rate = 44100);
    ~OpenAlTestDevice();
    OpenAlTestDevice(const OpenAlTestDevice&) = delete;
    OpenAlTestDevice& operator=(const OpenAlTestDevice&) = delete;

    bool isOpen() const { return _context != nullptr; }
    // Mixes the next frames.
    std::vector<float> render(uint32_t frames);

private:
    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
};

}  // namespace kite::test
