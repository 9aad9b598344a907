/*
 * Opens OpenAL Soft's loopback device through its extension functions and mixes sound from it on
 * request, in the thread that calls render().
 */
#include "tests/audio/OpenAlTestDevice.h"

#include <AL/alext.h>

#include <cstdlib>

namespace kite::test {

namespace {

LPALCRENDERSAMPLESSOFT renderSamples() {
    return reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
}

}  // namespace

OpenAlTestDevice::OpenAlTestDevice(int rate) {
    // Nothing of the machine's sound setup may reach the tests.
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    // Each early return leaves _context null, which isOpen() reports as not open.
    if (openLoopback == nullptr) return;
    _device = openLoopback(nullptr);
    if (_device == nullptr) return;
    // Pairs of key and value, closed by a 0. With one float channel a frame is one float, so
    // render() needs exactly `frames` elements.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate, 0};
    _context = alcCreateContext(_device, attributes);
    if (_context != nullptr) alcMakeContextCurrent(_context);
}

OpenAlTestDevice::~OpenAlTestDevice() {
    // A context must not be current when it is destroyed, and the device can be closed only after
    // its context is gone.
    alcMakeContextCurrent(nullptr);
    if (_context != nullptr) alcDestroyContext(_context);
    if (_device != nullptr) alcCloseDevice(_device);
}

std::vector<float> OpenAlTestDevice::render(uint32_t frames) {
    std::vector<float> out(frames);
    renderSamples()(_device, out.data(), static_cast<ALCsizei>(frames));
    return out;
}

}  // namespace kite::test
