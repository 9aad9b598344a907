#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite::test {

// Interleaved 16-bit frames of a sine: amplitude × sin(2π f n / rate) + offset on every
// channel. A non-zero offset keeps every sample away from 0, so silence inserted by a
// player shows.
std::vector<int16_t> toneSamples(uint32_t rate, uint32_t channels, uint32_t frames, double frequency,
                                 double amplitude, double offset = 0);

// Mono frames of a sine sweeping from 200 Hz up by 400 Hz a second, over an offset that
// keeps every sample off zero: no two stretches of it are alike, so a dropped, repeated
// or misplaced stretch shows.
std::vector<int16_t> sweepSamples(uint32_t rate, uint32_t frames);

// A 16-bit PCM WAV. announcedFrames, when given, is written into the header instead of
// the real count (a falsified header).
void writeWav(const std::string& path, uint32_t channels, uint32_t rate, const std::vector<int16_t>& samples,
              int64_t announcedFrames = -1);
// A 16-bit PCM AIFF, with the same option for its frame count.
void writeAiff(const std::string& path, uint32_t channels, uint32_t rate, const std::vector<int16_t>& samples,
               int64_t announcedFrames = -1);

// A committed file of tests/audio/fixtures.
std::string audioFixture(const std::string& name);

}  // namespace kite::test
