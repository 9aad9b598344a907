#include <gtest/gtest.h>

#include <string>

#include "platform/input/Utf16Text.h"

namespace kite {
namespace {

// U+1F468 U+200D U+1F469 U+200D U+1F467: one family emoji of 8 UTF-16 units.
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
// U+1F1EB U+1F1F7: a flag, two regional indicators (4 units).
const std::string kFlag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
// "e" with U+0301 (combining acute accent).
const std::string kAccentedE = "e\xCC\x81";
// U+1F44D U+1F3FD: thumbs up with a skin tone (4 units).
const std::string kThumbsUp = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";

TEST(Utf16TextTest, LengthCountsUtf16Units) {
    EXPECT_EQ(Utf16Text::length(""), 0u);
    EXPECT_EQ(Utf16Text::length("abc"), 3u);
    EXPECT_EQ(Utf16Text::length("\xC3\xA9\xE4\xB8\xAD"), 2u);
    EXPECT_EQ(Utf16Text::length(kFamily), 8u);
    EXPECT_EQ(Utf16Text::length("a\xFF" "b"), 3u);
}

struct CutCase {
    const char* name;
    std::string text;
    size_t units;
    std::string atPosition;
    std::string beforeSequence;
};

class Utf16CutTest : public testing::TestWithParam<CutCase> {};

TEST_P(Utf16CutTest, CutsOnlyAtBoundaries) {
    const CutCase& c = GetParam();
    EXPECT_EQ(Utf16Text::cutAt(c.text, c.units), c.atPosition);
    EXPECT_EQ(Utf16Text::cutBeforeSequenceAt(c.text, c.units), c.beforeSequence);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16CutTest,
    testing::Values(CutCase{"ascii", "abcdef", 5, "abcde", "abcde"},
                    CutCase{"shorterThanTheCut", "abc", 5, "abc", "abc"},
                    CutCase{"cutAtTheEnd", "abcde", 5, "abcde", "abcde"},
                    CutCase{"zero", "abc", 0, "", ""},
                    // Position 5 falls inside the family: the view keeps the code points
                    // before it, the field drops the family whole.
                    CutCase{"joinedEmoji", "abc" + kFamily, 5, "abc\xF0\x9F\x91\xA8", "abc"},
                    // Position 4 splits the man's surrogate pair: never half a code point.
                    CutCase{"surrogatePair", "abc" + kFamily, 4, "abc", "abc"},
                    CutCase{"flag", "ab" + kFlag + "c", 4, "ab\xF0\x9F\x87\xAB", "ab"},
                    CutCase{"twoFlags", kFlag + kFlag, 6, kFlag + "\xF0\x9F\x87\xAB", kFlag},
                    CutCase{"combiningMark", "ab" + kAccentedE + "f", 3, "abe", "ab"},
                    CutCase{"skinTone", "a" + kThumbsUp, 3, "a\xF0\x9F\x91\x8D", "a"}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kite
