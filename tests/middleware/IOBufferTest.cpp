// The byte streams the animation runtimes write: growth, the page limit and writes that
// do not fit.
#include "middleware/IOBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace kite {
namespace middleware {
namespace {

// 255 words fill 1020 of 1024 bytes. Ten more need 1030, so the capacity steps up to 2048. The
// result is false although the buffer grew: true is kept for passing the limit.
TEST(IOBufferTest, CheckSpaceGrowsInKilobyteStepsKeepingTheContents) {
    IOBuffer buffer(1024);
    int resized = 0;
    buffer.setResizeCallback([&resized] { resized++; });
    for (int i = 0; i < 255; ++i) buffer.writeUint32(static_cast<uint32_t>(i));
    EXPECT_EQ(buffer.getCurPos(), 1020u);
    EXPECT_FALSE(buffer.checkSpace(10, true));
    EXPECT_EQ(buffer.getCapacity(), 2048u);
    EXPECT_EQ(resized, 1);
    // The buffer is asked for its address after the growth, since growing may move the contents.
    const auto* words = reinterpret_cast<const uint32_t*>(buffer.getBuffer());
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[254], 254u);
    EXPECT_FALSE(buffer.checkSpace(4, true));  // fits: no growth
    EXPECT_EQ(resized, 1);
}

// 996 + 8 = 1004 passes the limit of 1000. The caller learns of it from the true result and must
// take its position anew, as it is back at 0.
TEST(IOBufferTest, PassingTheLimitCallsTheFullCallbackAndRestartsAtZero) {
    IOBuffer buffer(1000);
    buffer.setMaxSize(1000);
    int full = 0;
    buffer.setFullCallback([&full] { full++; });
    buffer.move(996);
    EXPECT_TRUE(buffer.checkSpace(8, true));
    EXPECT_EQ(full, 1);
    EXPECT_EQ(buffer.getCurPos(), 0u);
    // Only the restarted write needs room, so the page keeps its size.
    EXPECT_EQ(buffer.getCapacity(), 1000u);
}

// width is the number of bytes the write takes, from which the test works out its start positions.
// A plain function pointer accepts only lambdas that capture nothing.
struct WriteCase {
    const char* name;
    size_t width;
    void (*write)(IOBuffer&);
};

class IOBufferWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IOBufferWriteTest, WriteThatDoesNotFitSetsOutRangeAndWritesNothing) {
    const WriteCase& c = GetParam();
    IOBuffer buffer(16);
    // Leaves one byte too few: a 4-byte write starts at 13 with 3 bytes left, a 1-byte write at 16
    // with none.
    buffer.move(16 - c.width + 1);
    // A copy of all 16 bytes, to show that not even the part that would fit is written.
    const std::vector<uint8_t> before(buffer.getBuffer(), buffer.getBuffer() + 16);
    c.write(buffer);
    EXPECT_TRUE(buffer.isOutRange());
    EXPECT_EQ(buffer.getCurPos(), 16 - c.width + 1);
    EXPECT_EQ(std::vector<uint8_t>(buffer.getBuffer(), buffer.getBuffer() + 16), before);

    IOBuffer roomy(16);
    // The other side of the edge: a write that ends exactly at byte 16 is still in range.
    roomy.move(16 - c.width);
    c.write(roomy);
    EXPECT_FALSE(roomy.isOutRange());
    EXPECT_EQ(roomy.getCurPos(), 16u);
}

// The names become part of the test names, so they must differ and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Widths, IOBufferWriteTest,
    ::testing::Values(WriteCase{"float32", 4, [](IOBuffer& b) { b.writeFloat32(1.5f); }},
                      WriteCase{"uint32", 4, [](IOBuffer& b) { b.writeUint32(7); }},
                      WriteCase{"uint16", 2, [](IOBuffer& b) { b.writeUint16(7); }},
                      WriteCase{"uint8", 1, [](IOBuffer& b) { b.writeUint8(7); }},
                      WriteCase{"bytes", 6, [](IOBuffer& b) { b.writeBytes("abcdef", 6); }}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// The refused second word is dropped, not kept for later: growing clears the flag, and the caller
// has to write the word again to reach position 8.
TEST(IOBufferTest, GrowingAfterAnOutOfRangeWriteClearsTheFlag) {
    IOBuffer buffer(4);
    buffer.writeUint32(1);
    buffer.writeUint32(2);
    ASSERT_TRUE(buffer.isOutRange());
    buffer.checkSpace(4, true);
    EXPECT_FALSE(buffer.isOutRange());
    buffer.writeUint32(2);
    EXPECT_EQ(buffer.getCurPos(), 8u);
}

}  // namespace
}  // namespace middleware
}  // namespace kite
