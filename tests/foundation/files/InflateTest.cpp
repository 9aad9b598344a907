/*
 * Checks the recognition of gzip data and the inflating of zlib and gzip streams into a buffer
 * that grows from a size hint. Streams come from the deflate helpers, and inflateText turns the
 * outcome into a string, with "<null>" for a failure, so good and bad input are compared alike.
 * Output blocks belong to the caller and are released with free. Bad input has to fail without
 * output and with a log line, while the lower-level function hands back the zlib status instead.
 */
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/files/ZipUtils.h"
#include "tests/foundation/files/DeflateFixture.h"

namespace kite::test {
namespace {

const unsigned char* bytesOf(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Inflates `input` with the engine's helper; "<null>" when it failed.
std::string inflateText(const std::string& input, size_t hint = ZipUtils::kDefaultSizeHint) {
    // Starts as a non-null dummy so that a failed call has to store null itself; a pointer left
    // untouched would not pass for a failure.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    int64_t length = ZipUtils::inflateWithSizeHint(bytesOf(input), static_cast<int64_t>(input.size()), &out, hint);
    if (out == nullptr) {
        EXPECT_EQ(length, 0);
        return "<null>";
    }
    std::string text(reinterpret_cast<char*>(out), static_cast<size_t>(length));
    free(out);
    return text;
}

struct GzipTestCase {
    std::vector<unsigned char> bytes;
    bool gzip;
};

class IsGzipBufferTest : public ::testing::TestWithParam<GzipTestCase> {};

TEST_P(IsGzipBufferTest, NeedsBothMagicBytes) {
    const auto& bytes = GetParam().bytes;
    EXPECT_EQ(ZipUtils::isGzipBuffer(bytes.data(), static_cast<int64_t>(bytes.size())), GetParam().gzip);
}

// The one-byte case must be refused without looking at a second byte, and the empty case may come
// with a null data pointer. The swapped pair shows that the order of the bytes counts.
INSTANTIATE_TEST_SUITE_P(Cases, IsGzipBufferTest,
                         ::testing::Values(GzipTestCase{{0x1F}, false}, GzipTestCase{{0x1F, 0x8B}, true},
                                           GzipTestCase{{0x1F, 0x8B, 0x08}, true}, GzipTestCase{{0x8B, 0x1F}, false},
                                           GzipTestCase{{}, false}));

struct InflateCase {
    const char* label;
    Wrapper wrapper;
    size_t size;
    // The starting size of the output buffer, not a limit on the result.
    size_t hint;
};

class InflateRoundTripTest : public ::testing::TestWithParam<InflateCase> {};

TEST_P(InflateRoundTripTest, GivesTheExactOriginal) {
    std::string original = sampleText(GetParam().size);
    EXPECT_EQ(inflateText(deflateText(original, GetParam().wrapper), GetParam().hint), original);
}

// With a 256 KiB start, the 614417 bytes of GzipGrowing pass 262144 and 524288, so the buffer
// doubles twice, to 1048576. ExactlyTheHint covers a stream that ends just as the buffer is full.
// ZeroHint matters because doubling zero gets nowhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, InflateRoundTripTest,
    ::testing::Values(InflateCase{"ZlibSmall", Wrapper::Zlib, 1000, ZipUtils::kDefaultSizeHint},
                      InflateCase{"GzipSmall", Wrapper::Gzip, 1000, ZipUtils::kDefaultSizeHint},
                      // Past 256 KiB the buffer doubles, but the length stays the data's own.
                      InflateCase{"GzipGrowing", Wrapper::Gzip, 600 * 1024 + 17, ZipUtils::kDefaultSizeHint},
                      InflateCase{"ExactlyTheHint", Wrapper::Zlib, ZipUtils::kDefaultSizeHint,
                                  ZipUtils::kDefaultSizeHint},
                      InflateCase{"TinyHint", Wrapper::Zlib, 5000, 1},
                      InflateCase{"ZeroHint", Wrapper::Zlib, 5000, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(InflateMemoryTest, UsesTheDefaultHint) {
    std::string original = sampleText(300 * 1024);
    std::string packed = deflateText(original, Wrapper::Gzip);
    unsigned char* out = nullptr;
    int64_t length = ZipUtils::inflateMemory(bytesOf(packed), static_cast<int64_t>(packed.size()), &out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(length)), original);
    free(out);
}

struct BadStreamCase {
    const char* label;
    // A plain function pointer, so the lambdas capture nothing and the stream is built when the
    // test runs, not when the cases are registered.
    std::string (*make)();
};

class BadStreamTest : public ::testing::TestWithParam<BadStreamCase> {};

TEST_P(BadStreamTest, FailsWithNoOutputAndALogLine) {
    std::string input = GetParam().make();
    // Capturing starts after the input is made, so the log line found below comes from inflating.
    testing::internal::CaptureStdout();
    EXPECT_EQ(inflateText(input), "<null>");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ZipUtils"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStreamTest,
    ::testing::Values(
        BadStreamCase{"Truncated",
                      [] {
                          std::string s = deflateText(sampleText(100000), Wrapper::Gzip);
                          return s.substr(0, s.size() / 2);
                      }},
        BadStreamCase{"TruncatedPastTheHint",
                      [] {
                          std::string s = deflateText(sampleText(900 * 1024), Wrapper::Zlib);
                          // Cutting the last 8 bytes takes the 4-byte zlib checksum and some data
                          // before it. The failure thus shows up late, after the buffer has grown,
                          // and the grown block must not be handed out.
                          return s.substr(0, s.size() - 8);
                      }},
        BadStreamCase{"Corrupt",
                      [] {
                          std::string s = deflateText(sampleText(100000), Wrapper::Zlib);
                          // Starting at byte 10 leaves the 2-byte zlib header whole, so decoding
                          // begins and then meets damaged data instead of being refused at once.
                          for (size_t i = 10; i < 40; ++i) s[i] = char(0xA5);
                          return s;
                      }},
        BadStreamCase{"NotCompressed", [] { return std::string("plain text, not a stream"); }},
        BadStreamCase{"Empty", [] { return std::string(); }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(InflateBoundTest, RefusesOutputBeyondTheBound) {
    // Zeros compress to a small fraction of their size, so the input's length gives no warning.
    // The output runs 1 MiB past the bound, and the word "refused" in the log sets this apart from
    // a broken stream.
    std::string bomb = deflateZeros(ZipUtils::kMaxUnpackedSize + 1024 * 1024);
    testing::internal::CaptureStdout();
    EXPECT_EQ(inflateText(bomb), "<null>");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("refused"), std::string::npos);
}

TEST(InflateIntoGrowingBufferTest, ReportsTheZlibStatus) {
    std::string packed = deflateText("abc", Wrapper::Zlib);
    unsigned char* out = nullptr;
    int64_t length = -1;
    EXPECT_EQ(ZipUtils::inflateIntoGrowingBuffer(bytesOf(packed), static_cast<int64_t>(packed.size()), &out,
                                                 &length, 16),
              Z_OK);
    // The length is that of the data, 3, and not the 16 bytes the buffer began with.
    EXPECT_EQ(length, 3);
    free(out);
    // The first two bytes form a valid zlib header. The next byte has all bits set, which selects
    // the reserved block type, so zlib reports a data error rather than a lack of input.
    std::string corrupt = "\x78\x9c\xff\xff\xff\xff";
    // On entry `out` still holds the block freed above. The free that follows relies on this call
    // having replaced it, even though the call fails.
    EXPECT_EQ(ZipUtils::inflateIntoGrowingBuffer(bytesOf(corrupt), static_cast<int64_t>(corrupt.size()), &out,
                                                 &length, 16),
              Z_DATA_ERROR);
    free(out);
}

}  // namespace
}  // namespace kite::test
