/*
 * Generates 16-bit test sound and writes it as WAV or AIFF files, byte by byte, so that the tests
 * depend on no encoder. Both writers build the file in a string with putLittle() or putBig(), as
 * the format's byte order demands, and hand it to save(). A caller can have a false frame count
 * put in the header while the sample data stays whole.
 */
#include "tests/audio/AudioTestFiles.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace kite::test {

namespace {

// Lowest byte first: 44100 is 0xAC44, so two bytes come out as 44 AC, where putBig() gives AC 44.
void putLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

void putBig(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// AIFF's sample rate is an 80-bit extended float; whole rates are enough here.
void putExtended(std::string& out, uint32_t rate) {
    int exponent = 16383 + 63;
    uint64_t mantissa = rate;
    // Shifts the highest set bit up to bit 63 and lowers the exponent once per shift. 44100 has
    // its highest bit at 15, so 48 shifts leave 16383 + 15. The rate must not be 0, as no shift
    // would then end the loop.
    while ((mantissa & (1ull << 63)) == 0) {
        mantissa <<= 1;
        --exponent;
    }
    putBig(out, static_cast<uint32_t>(exponent), 2);
    putBig(out, static_cast<uint32_t>(mantissa >> 32), 4);
    putBig(out, static_cast<uint32_t>(mantissa), 4);
}

void save(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::vector<int16_t> toneSamples(uint32_t rate, uint32_t channels, uint32_t frames, double frequency,
                                 double amplitude, double offset) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
    for (uint32_t n = 0; n < frames; ++n) {
        double value = amplitude * std::sin(2 * M_PI * frequency * n / rate) + offset;
        for (uint32_t c = 0; c < channels; ++c) samples[static_cast<size_t>(n) * channels + c] = static_cast<int16_t>(std::lround(value));
    }
    return samples;
}

std::vector<int16_t> sweepSamples(uint32_t rate, uint32_t frames) {
    std::vector<int16_t> samples(frames);
    for (uint32_t n = 0; n < frames; ++n) {
        double t = static_cast<double>(n) / rate;
        // The phase 200 t + 200 t² has the slope 200 + 400 t, which is the frequency in Hz. Values
        // stay between 3000 and 21000.
        samples[n] = static_cast<int16_t>(std::lround(9000 * std::sin(2 * M_PI * (200 * t + 200 * t * t)) + 12000));
    }
    return samples;
}

void writeWav(const std::string& path, uint32_t channels, uint32_t rate, const std::vector<int16_t>& samples,
              int64_t announcedFrames) {
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    uint32_t announcedBytes = announcedFrames < 0 ? dataBytes : static_cast<uint32_t>(announcedFrames * channels * 2);
    std::string out = "RIFF";
    // The size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk, 8 of the data
    // header and the samples. It stays true even when announcedBytes does not.
    putLittle(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLittle(out, 16, 4);
    putLittle(out, 1, 2);
    putLittle(out, channels, 2);
    putLittle(out, rate, 4);
    putLittle(out, rate * channels * 2, 4);
    putLittle(out, channels * 2, 2);
    putLittle(out, 16, 2);
    out += "data";
    putLittle(out, announcedBytes, 4);
    for (int16_t sample : samples) putLittle(out, static_cast<uint16_t>(sample), 2);
    save(path, out);
}

void writeAiff(const std::string& path, uint32_t channels, uint32_t rate, const std::vector<int16_t>& samples,
               int64_t announcedFrames) {
    uint32_t frames = static_cast<uint32_t>(samples.size() / channels);
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string body = "AIFFCOMM";
    putBig(body, 18, 4);
    putBig(body, channels, 2);
    putBig(body, announcedFrames < 0 ? frames : static_cast<uint32_t>(announcedFrames), 4);
    putBig(body, 16, 2);
    putExtended(body, rate);
    body += "SSND";
    // The extra 8 bytes are the two zero fields, offset and block size, that stand before the
    // samples.
    putBig(body, 8 + dataBytes, 4);
    putBig(body, 0, 4);
    putBig(body, 0, 4);
    for (int16_t sample : samples) putBig(body, static_cast<uint16_t>(sample), 2);
    std::string out = "FORM";
    putBig(out, static_cast<uint32_t>(body.size()), 4);
    save(path, out + body);
}

std::string audioFixture(const std::string& name) {
    // Without the variable the path is relative to the working directory, which must then be the
    // source root.
    const char* source = getenv("KITE_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/tests/audio/fixtures/" + name;
}

}  // namespace kite::test
