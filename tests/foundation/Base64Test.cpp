/*
 * Checks Base64 decoding into a caller's buffer, decoding into an allocated one, and encoding.
 * Most decoding tests go through one helper that sizes the buffer, calls the decoder and returns
 * the error count with the bytes. A table covers padding, missing padding and characters outside
 * the alphabet. Separate tests cover incomplete input, ownership of the allocated buffer, two
 * threads decoding at once and a round trip of all byte values.
 */
#include "foundation/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>


namespace {

struct DecodeResult {
    int errors;
    std::string bytes;
};

DecodeResult decode(const std::string& text) {
    auto length = static_cast<unsigned int>(text.size());
    // The capacity is computed from the text length alone, so it can exceed what is decoded; the
    // result is cut to outputLength below.
    std::vector<unsigned char> output(kite::base64DecodedCapacity(length));
    // Starts at a wrong value, so the length comes out right only if the decoder writes it, also
    // for empty input.
    unsigned int outputLength = 12345;
    int errors = kite::base64Decode(reinterpret_cast<const unsigned char*>(text.data()), length, output.data(),
                                    &outputLength);
    return {errors, std::string(output.begin(), output.begin() + outputLength)};
}

struct Base64Case {
    const char* name;
    // A std::string with an explicit length can hold a zero byte, which the skipsOutsideAlphabet
    // row needs.
    std::string input;
    std::string decoded;
};

class Base64Decode : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Decode, DecodesWithoutErrors) {
    DecodeResult result = decode(GetParam().input);
    EXPECT_EQ(result.errors, 0);
    EXPECT_EQ(result.bytes, GetParam().decoded);
}

// Without any pad a trailing partial group is lost: TWFuTQ gives Man. One pad is enough to flush
// it, even where two belong: TWFuTQ= gives ManM. Whatever follows the first pad is ignored. In
// allSymbols, + is 62 and / is 63, so the bits 111110 111111 111110 111111 regroup to the bytes fb
// ff bf.
INSTANTIATE_TEST_SUITE_P(
    Table, Base64Decode,
    ::testing::Values(
        Base64Case{"fullGroup", "TWFu", "Man"},
        Base64Case{"onePad", "TWE=", "Ma"},
        Base64Case{"twoPads", "TQ==", "M"},
        Base64Case{"unpaddedPairDropped", "TWFuTQ", "Man"},
        Base64Case{"unpaddedTripleDropped", "TWFuTWE", "Man"},
        Base64Case{"skipsOutsideAlphabet", std::string("TW\nF\0u", 6), "Man"},
        Base64Case{"stopsAtFirstPad", "TQ==TWFu", "M"},
        Base64Case{"pairThenPadWithoutRoom", "TWFuTQ=", "ManM"},
        Base64Case{"allSymbols", "+/+/", "\xfb\xff\xbf"},
        Base64Case{"empty", "", ""}),
    [](const ::testing::TestParamInfo<Base64Case>& info) { return info.param.name; });

// The lone T holds 6 of the 8 bits a byte needs, hence the 2 missing bits in the message. The
// group decoded before it is kept.
TEST(Base64Decode, OneCharacterBeforePaddingIsAnError) {
    testing::internal::CaptureStderr();
    DecodeResult result = decode("TWFuT=");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "base64Decode: encoding incomplete: at least 2 bits missing");
    EXPECT_EQ(result.errors, 1);
    EXPECT_EQ(result.bytes, "Man");
}

TEST(Base64DecodeAlloc, ReturnsAMallocdBuffer) {
    unsigned char* output = nullptr;
    const std::string text = "aGVsbG8=";
    int length = kite::base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                         static_cast<unsigned int>(text.size()), &output);
    // Fatal, because the next line reads five bytes from the buffer. Eight characters make two
    // groups of three bytes, less one for the pad.
    ASSERT_EQ(length, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(output), 5), "hello");
    // The caller owns the buffer and releases it with free, not delete.
    free(output);
}

TEST(Base64DecodeAlloc, AnErrorGivesNullAndZero) {
    // A non-null start value that is never dereferenced; the null found later must have been
    // written by the call.
    unsigned char* output = reinterpret_cast<unsigned char*>(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(kite::base64DecodeAlloc(reinterpret_cast<const unsigned char*>("A="), 2, &output), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(output, nullptr);
}

TEST(Base64DecodeConcurrency, TwoThreadsDecodeAtOnce) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "TWFu";
    bool sameInBoth[2] = {false, false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // Each thread copies its own t and writes only its own element of sameInBoth, which is
        // read after the joins, so no lock is needed.
        threads.emplace_back([&, t] {
            bool same = true;
            // 2000 groups of three bytes make 6000.
            for (int round = 0; round < 20; ++round) same = same && decode(text).bytes.size() == 6000;
            sameInBoth[t] = same;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(sameInBoth[0]);
    EXPECT_TRUE(sameInBoth[1]);
}

// The last row reaches the end of the alphabet: ff fe fd splits into 63, 63, 59 and 61, which are
// written as //79.
TEST(Base64Encode, PadsTheLastGroupAndRoundTrips) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& row : cases) {
        const std::string plain = row.first;
        EXPECT_EQ(kite::base64Encode(reinterpret_cast<const unsigned char*>(plain.data()), plain.size()), row.second)
            << plain;
    }
    // All 256 byte values, zero included. 256 is 85 * 3 + 1, so the last group also needs two
    // pads.
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    const std::string encoded = kite::base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // The encoder does not wrap its output, not even at the 344 characters produced here.
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    EXPECT_EQ(decode(encoded).bytes, bytes);
}

}  // namespace
