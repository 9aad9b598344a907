/*
 * Checks the audio decoder against samples that the tests can compute or have written themselves.
 * Encoded fixtures are compared with a calculated 440 Hz sine within a tolerance, while WAV and
 * AIFF files written to a temporary directory must match sample for sample. decodeAll drains a
 * decoder from its present position, so it supplies both the reference for the seek tests and
 * whatever is left after a seek. The failure tests capture stdout and compare it with expected
 * lines, numbers in parentheses included, so a changed message in the decoder fails here.
 */
#include "audio/AudioDecoder.h"

#include <cmath>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "tests/audio/AudioTestFiles.h"
#include "tests/foundation/files/TestFiles.h"

namespace kite {
namespace {

using test::audioFixture;
using test::TempDirectory;
using test::toneSamples;
using test::writeWav;

// Everything the decoder gives, read in uneven pieces so reads cross codec frames.
std::vector<int16_t> decodeAll(AudioDecoder& decoder) {
    // Counts from read are in frames, while the vector holds one entry per channel, hence the
    // multiplications by the channel count. A read of 0 frames ends the loop, so a decoder that
    // fails midway gives a short result rather than an error.
    std::vector<int16_t> all;
    std::vector<int16_t> piece(1300 * decoder.getChannelCount());
    // The steps run 1, 212, 423, 634, 845, 1056, 270 and so on. The largest possible step is 996 +
    // 211 = 1207 frames, which fits the 1300 frames of the buffer; raise that size if these
    // constants grow.
    for (uint32_t step = 1; ; step = step % 997 + 211) {
        uint32_t got = decoder.read(step, reinterpret_cast<char*>(piece.data()));
        if (got == 0) break;
        all.insert(all.end(), piece.begin(), piece.begin() + got * decoder.getChannelCount());
    }
    return all;
}

struct EncodedTone {
    const char* file;
    uint32_t channels;
    uint32_t rate;
    // Largest difference from ffmpeg's 440 Hz sine that the codec may leave.
    int tolerance;
};

class EncodedToneTest : public ::testing::TestWithParam<EncodedTone> {};

TEST_P(EncodedToneTest, DecodesTheToneAtTheFilesRateAndChannels) {
    const EncodedTone& tone = GetParam();
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(audioFixture(tone.file).c_str()));
    EXPECT_EQ(decoder.getChannelCount(), tone.channels);
    EXPECT_EQ(decoder.getSampleRate(), tone.rate);
    EXPECT_EQ(decoder.getBytesPerFrame(), 2 * tone.channels);
    // 0.5 s, give or take the codec's padding that some containers count.
    EXPECT_NEAR(decoder.getTotalFrames(), tone.rate / 2, tone.rate / 10);

    std::vector<int16_t> all = decodeAll(decoder);
    // At least a quarter of a second must be there, because the loop below indexes frames up to
    // rate / 4 without any further bounds check.
    ASSERT_GE(all.size(), tone.rate / 4 * tone.channels);
    // ffmpeg spreads a mono tone over two channels at -3 dB.
    double amplitude = tone.channels == 2 ? 4096 / std::sqrt(2.0) : 4096;
    int worst = 0;
    // The first frames are the codecs' own onset (IMA4's step size has yet to adapt).
    for (uint32_t n = 64; n < tone.rate / 4; ++n) {
        // Frame n lies n / rate seconds into the tone, so the phase is compared as well as the
        // level: a decoder that left extra leading frames in place would drift out of tolerance.
        double expected = amplitude * std::sin(2 * M_PI * 440 * n / tone.rate);
        for (uint32_t c = 0; c < tone.channels; ++c) {
            worst = std::max(worst, static_cast<int>(std::lround(std::abs(all[n * tone.channels + c] - expected))));
        }
    }
    EXPECT_LE(worst, tone.tolerance);
}

// Uses one full sequential decode as the reference, then compares pieces read after a seek with
// the same range of it. The match must be exact even for lossy codecs, since both sides come from
// the same decoder.
TEST_P(EncodedToneTest, SeeksToTheExactFrameForwardsAndBackwards) {
    const EncodedTone& tone = GetParam();
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(audioFixture(tone.file).c_str()));
    std::vector<int16_t> all = decodeAll(decoder);
    // The length comes from the decoded samples and not from getTotalFrames, which may count
    // padding for some containers.
    uint32_t frames = static_cast<uint32_t>(all.size() / tone.channels);
    std::vector<int16_t> piece(500 * tone.channels);
    // The decoder stands at its end here, so the seeks go back, back, forwards, back and forwards.
    // The target frames - 300 leaves fewer frames than the 500 asked for, so that read must return
    // exactly 300.
    for (uint32_t target : {frames / 2, 7u, frames - 300, 0u, frames / 3 + 1}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(decoder.seek(target));
        uint32_t got = decoder.read(500, reinterpret_cast<char*>(piece.data()));
        ASSERT_EQ(got, std::min(500u, frames - target));
        EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + got * tone.channels,
                               all.begin() + static_cast<ptrdiff_t>(target) * tone.channels));
    }
}

// The FLAC and ALAC entries allow a difference of 2, enough for rounding, while the lossy ones
// allow between 50 and 230.
INSTANTIATE_TEST_SUITE_P(Codecs, EncodedToneTest,
                         ::testing::Values(EncodedTone{"tone-mono-44100.mp3", 1, 44100, 230},
                                           EncodedTone{"tone-stereo-44100.m4a", 2, 44100, 150},
                                           EncodedTone{"tone-mono-22050.ogg", 1, 22050, 70},
                                           EncodedTone{"tone-stereo-48000.flac", 2, 48000, 2},
                                           EncodedTone{"tone-mono-44100-ima4.caf", 1, 44100, 50},
                                           EncodedTone{"tone-stereo-32000-alac.caf", 2, 32000, 2}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             // googletest accepts just letters, digits and underscores in
                             // parameter names, so "tone-mono-44100.mp3" becomes
                             // "tone_mono_44100_mp3". The cast matters because isalnum is
                             // undefined for negative char values.
                             for (char& c : name) if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Writes WAV files at 44100 Hz into a directory of its own and keeps the samples, so that a test
// can compare them with the decoder's output.
class WavDecoderTest : public ::testing::Test {
protected:
    std::string wav(const std::string& name, uint32_t channels, uint32_t frames, int64_t announced = -1) {
        // Replaces the samples of an earlier call, so comparisons hold for the file written last.
        samples = toneSamples(44100, channels, frames, 440, 12000, 100);
        std::string path = dir / name;
        writeWav(path, channels, 44100, samples, announced);
        return path;
    }

    TempDirectory dir;
    std::vector<int16_t> samples;
};

TEST_F(WavDecoderTest, PcmComesOutExactlyWithTheExactTotal) {
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(wav("stereo.wav", 2, 5000).c_str()));
    EXPECT_EQ(decoder.getTotalFrames(), 5000u);
    EXPECT_EQ(decodeAll(decoder), samples);
}

TEST_F(WavDecoderTest, PaddedReadZeroesWhatTheFileNoLongerHas) {
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(wav("short.wav", 1, 1300).c_str()));
    // The 7s are a marker: after the second read the last 700 entries must be 0, which proves that
    // readPadded wrote them and did not just leave them alone.
    std::vector<int16_t> buffer(1000, 7);
    ASSERT_EQ(decoder.readPadded(1000, reinterpret_cast<char*>(buffer.data())), 1000u);
    std::fill(buffer.begin(), buffer.end(), 7);
    // Of 1300 frames the first call took 1000, so 300 are left. The return value counts real
    // frames without the padding.
    ASSERT_EQ(decoder.readPadded(1000, reinterpret_cast<char*>(buffer.data())), 300u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 300, samples.begin() + 1000));
    EXPECT_TRUE(std::all_of(buffer.begin() + 300, buffer.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(WavDecoderTest, AfterSeekingToTheTotalOnlyFramesPastTheAnnouncedEndRemain) {
    samples = toneSamples(44100, 1, 2000, 440, 12000, 100);
    writeWav(dir / "exact.wav", 1, 44100, samples);
    // AIFF's frame count is read apart from its sound data, so it can announce less.
    test::writeAiff(dir / "longer.aiff", 1, 44100, samples, 1500);
    struct Case {
        const char* file;
        uint32_t announced;
    };
    // With exact.wav nothing may remain after the seek to 2000. With longer.aiff the seek goes to
    // 1500 and the 500 frames beyond the announced end must still come out.
    for (const Case& c : {Case{"exact.wav", 2000}, Case{"longer.aiff", 1500}}) {
        SCOPED_TRACE(c.file);
        AudioDecoder decoder;
        ASSERT_TRUE(decoder.open((dir / c.file).c_str()));
        EXPECT_EQ(decoder.getTotalFrames(), c.announced);
        ASSERT_TRUE(decoder.seek(decoder.getTotalFrames()));
        std::vector<int16_t> rest = decodeAll(decoder);
        EXPECT_EQ(rest, std::vector<int16_t>(samples.begin() + c.announced, samples.end()));
    }
}

// Each case breaks one precondition on an open or just closed decoder, and the whole captured
// output must equal one line, so a second message would fail it too.
TEST(AudioDecoderFailureTest, ChecksOfReadAndSeekPrintTheirLines) {
    struct Case {
        const char* name;
        std::function<void(AudioDecoder&, char*)> call;
        const char* line;
    };
    TempDirectory dir;
    std::string path = dir / "ok.wav";
    writeWav(path, 1, 8000, toneSamples(8000, 1, 800, 440, 1000));
    const Case cases[] = {
        {"count 0", [](AudioDecoder& d, char* b) { EXPECT_EQ(d.read(0, b), 0u); },
         "E/AudioDecoder (138): (framesToRead == 0) failed, message: frameToRead is 0\n"},
        {"invalid count", [](AudioDecoder& d, char* b) { EXPECT_EQ(d.read(AudioDecoder::INVALID_FRAME_INDEX, b), 0u); },
         "E/AudioDecoder (137): (framesToRead == INVALID_FRAME_INDEX) failed, message: frameToRead is "
         "INVALID_FRAME_INDEX\n"},
        {"null buffer", [](AudioDecoder& d, char*) { EXPECT_EQ(d.read(10, nullptr), 0u); },
         "E/AudioDecoder (139): (pcmBuf == nullptr) failed, message: pcmBuf is nullptr\n"},
        {"invalid seek", [](AudioDecoder& d, char*) { EXPECT_FALSE(d.seek(AudioDecoder::INVALID_FRAME_INDEX)); },
         "E/AudioDecoder (180): (frameOffset == INVALID_FRAME_INDEX) failed, message: frameIndex is "
         "INVALID_FRAME_INDEX\n"},
        {"closed read", [](AudioDecoder& d, char* b) { d.close(); EXPECT_EQ(d.read(10, b), 0u); },
         "E/AudioDecoder (136): (!isOpened()) failed, message: decoder isn't openned\n"},
        {"closed seek", [](AudioDecoder& d, char*) { d.close(); EXPECT_FALSE(d.seek(0)); },
         "E/AudioDecoder (179): (!isOpened()) failed, message: decoder isn't openned\n"},
    };
    std::vector<char> buffer(64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new decoder for each case, since two of them close it. It is opened before the capture
        // starts, so output from open stays out of the comparison.
        AudioDecoder decoder;
        ASSERT_TRUE(decoder.open(path.c_str()));
        ::testing::internal::CaptureStdout();
        c.call(decoder, buffer.data());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
    }
}

TEST(AudioDecoderFailureTest, FilesItCannotDecodeFailToOpenWithTheirLine) {
    TempDirectory dir;
    std::string mp3 = test::readFile(audioFixture("tone-mono-44100.mp3"));
    test::writeFile(dir / "empty.mp3", "");
    test::writeFile(dir / "text.ogg", "this is not audio at all, only words in a file with a sound's name\n");
    // The first 40 bytes are too few to decode any sound from, though they come from a valid file.
    test::writeFile(dir / "header-only.mp3", mp3.substr(0, 40));
    writeWav(dir / "six.wav", 6, 44100, toneSamples(44100, 6, 4410, 440, 1000));
    writeWav(dir / "zero.wav", 1, 44100, {});
    std::string absurd;
    writeWav(dir / "absurd.wav", 2, 44100, toneSamples(44100, 2, 100, 440, 1000));
    absurd = test::readFile(dir / "absurd.wav");
    // Bytes 24 to 27 of the WAV header hold the sample rate in little-endian order. Replacing four
    // bytes with four keeps the rest of the header in place.
    absurd.replace(24, 4, std::string("\xff\xff\xff\x7f", 4));  // sample rate 2^31 - 1
    test::writeFile(dir / "absurd.wav", absurd);

    struct Case {
        std::string path;
        // Compared with the start of the output. Some cases give the full line; others stop after
        // the number or the opening parenthesis, leaving the rest of the message open.
        std::string linePrefix;
    };
    const Case cases[] = {
        {"", "E/AudioDecoder (57): (path == nullptr || strlen(path) == 0) failed, message: Invalid path!\n"},
        {dir / "missing.wav", "E/AudioDecoder (65): (status != noErr) failed, message: ExtAudioFileOpenURL FAILED, "
                              "Error = -2\n"},
        {dir / "empty.mp3", "E/AudioDecoder (65): "},
        {dir / "text.ogg", "E/AudioDecoder (65): "},
        {dir / "header-only.mp3", "E/AudioDecoder ("},
        {dir / "six.wav", "E/AudioDecoder (73): (fileFormat.mChannelsPerFrame > 2) failed, message: Unsupported "
                          "Format, channel count is greater than stereo!\n"},
        {dir / "zero.wav", "E/AudioDecoder (99): (totalFrames <= 0) failed, message: Total frames is 0, it's an "
                           "invalid audio file: " + dir / "zero.wav\n"},
        {dir / "absurd.wav", "E/AudioDecoder (65): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        AudioDecoder decoder;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(decoder.open(c.path.c_str()));
        std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.substr(0, c.linePrefix.size()), c.linePrefix);
        // A failed open must leave the decoder closed with a total of 0, not with values from a
        // half-read file.
        EXPECT_FALSE(decoder.isOpened());
        EXPECT_EQ(decoder.getTotalFrames(), 0u);
    }
    // A path is a file: the library's URL schemes stay out of reach of a script's names.
    writeWav(dir / "ok.wav", 1, 8000, toneSamples(8000, 1, 800, 440, 1000));
    // The file named in the concat entry exists and is a valid WAV, so the refusal must come from
    // how the path is treated and not from a missing file.
    const std::vector<std::string> urls = {"concat:" + dir / "ok.wav" + "|" + dir / "ok.wav", "pipe:0",
                                           "http://127.0.0.1:9/tone.mp3"};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        AudioDecoder decoder;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(decoder.open(url.c_str()));
        EXPECT_NE(::testing::internal::GetCapturedStdout().find("(65)"), std::string::npos);
    }
    // A null path must be caught by the same check as the empty one above, which also prints 57.
    AudioDecoder null;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(null.open(nullptr));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("(57)"), std::string::npos);
}

}  // namespace
}  // namespace kite
