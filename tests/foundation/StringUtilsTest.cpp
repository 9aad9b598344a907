/*
 * Checks the text helpers at their edges: filtering out malformed UTF-8, converting UTF-8 to
 * UTF-32 and printf-style formatting with a length limit. The filter drops bad bytes and keeps the
 * rest, whereas the conversion refuses the whole text.
 */
#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8Case {
    const char* name;
    std::string text;
    std::string valid;
};

class AppendValidUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(AppendValidUtf8, KeepsOnlyWellFormedSequences) {
    // Existing content shows that the function appends instead of replacing.
    std::string out = "prefix:";
    kite::appendValidUtf8(GetParam().text, out);
    EXPECT_EQ(out, "prefix:" + GetParam().valid);
}

// A cut sequence costs only its own bytes: in E2 followed by z, the z stays. ED A0 80 would decode
// to the surrogate D800 and F4 90 80 80 to 110000, just above the Unicode limit. The literal after
// FF is split so that b is not read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Table, AppendValidUtf8,
    ::testing::Values(
        Utf8Case{"ascii", "plain", "plain"},
        Utf8Case{"badByteBetween", "a\xC3\xA9\xFF" "b", "a\xC3\xA9" "b"},
        Utf8Case{"cutLeadAtEnd", "ab\xE2", "ab"},
        Utf8Case{"cutSequenceAtEnd", "ab\xE2\x82", "ab"},
        Utf8Case{"sequenceEndingAtEnd", "a\xE2\x82\xAC", "a\xE2\x82\xAC"},
        Utf8Case{"cutLeadBeforeText", "\xE2z", "z"},
        Utf8Case{"overlong", "\xC0\xAFok", "ok"},
        Utf8Case{"surrogate", "\xED\xA0\x80x", "x"},
        Utf8Case{"aboveUnicode", "\xF4\x90\x80\x80y", "y"},
        Utf8Case{"fourByte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        Utf8Case{"strayContinuation", "\x80q", "q"},
        Utf8Case{"empty", "", ""}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

TEST(Utf8ToUtf32, ConvertsEveryLength) {
    std::u32string out;
    // Holds sequences of one, two, three and four bytes in turn.
    ASSERT_TRUE(kite::utf8ToUtf32("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", out));
    EXPECT_EQ(out, (std::u32string{U'a', U'\u00e9', U'\u20ac', U'\U0001F600'}));
}

TEST(Utf8ToUtf32, AnEmptyTextGivesAnEmptyResult) {
    std::u32string out = U"old";
    EXPECT_TRUE(kite::utf8ToUtf32("", out));
    EXPECT_TRUE(out.empty());
}

TEST(Utf8ToUtf32, MalformedTextFailsAndLeavesTheOutputAlone) {
    // The second text begins with valid characters, so it also shows that no partial result is
    // written.
    for (const char* text : {"\xED\xA0\x80", "ok\xE2", "\xFF", "\xC1\x81"}) {
        std::u32string out = U"old";
        EXPECT_FALSE(kite::utf8ToUtf32(text, out)) << text;
        EXPECT_EQ(out, U"old");
    }
}

TEST(FormatString, FormatsAndCutsAt102399Characters) {
    EXPECT_EQ(kite::formatString("%s=%d", "n", 3), "n=3");
    std::string longText(200000, 'y');
    EXPECT_EQ(kite::formatString("%s", longText.c_str()).size(), 102399u);
}

}  // namespace
