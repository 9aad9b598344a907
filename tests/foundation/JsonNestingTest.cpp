/*
 * Checks a scan that tells whether JSON text opens more arrays and objects inside one another than
 * a limit allows. Each table row gives a text, a limit and the expected answer. The scan judges
 * only brackets and strings, so rows may hold text that is not valid JSON.
 */
#include "foundation/JsonNesting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/foundation/NestedJson.h"

namespace kite {
namespace {

using kite::test::nestedArrays;

struct NestingCase {
    const char* name;
    std::string text;
    // The greatest depth still accepted: a text that reaches exactly this depth is within it.
    int maxDepth;
    bool within;
};

std::string repeated(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

// The case's name instead of its bytes when it fails; the 200,000 brackets would bury it.
void PrintTo(const NestingCase& row, std::ostream* out) { *out << row.name; }

class JsonNestingTest : public ::testing::TestWithParam<NestingCase> {};

TEST_P(JsonNestingTest, AnswersWhetherTheTextStaysWithinTheDepth) {
    const NestingCase& row = GetParam();
    // The length is passed along with the pointer, so a zero byte inside the text does not end the
    // scan.
    EXPECT_EQ(jsonNestsWithin(row.text.data(), row.text.size(), row.maxDepth), row.within) << row.text;
}

// Depth is the number of brackets open at once, not their total: [[], [], {}] has four openers but
// reaches only 2. Brackets inside a string do not count, so the escape rows test where a string
// ends: an escaped quote keeps it open, while a quote after an escaped backslash closes it.
// Surplus closers must not take the depth below zero; otherwise ]]]][[[ would start its openers at
// -4 and pass a limit of 2. A backslash as the last byte has nothing after it to skip.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonNestingTest,
    ::testing::Values(
        NestingCase{"empty", "", 0, true},
        NestingCase{"scalarAtDepthZero", "\"a\"", 0, true},
        NestingCase{"arrayOverDepthZero", "[]", 0, false},
        NestingCase{"arraysAndObjectsCountAlike", R"({"a": [{"b": []}]})", 4, true},
        NestingCase{"arraysAndObjectsOneOver", R"({"a": [{"b": []}]})", 3, false},
        NestingCase{"siblingsDoNotAddUp", "[[], [], {}]", 2, true},
        NestingCase{"bracketsInsideStrings", R"(["[[[[{{{{", "]]]]"])", 1, true},
        NestingCase{"escapedQuoteKeepsTheStringOpen", R"(["\"[[[["])", 1, true},
        NestingCase{"escapedBackslashEndsTheString", R"(["a\\", [[]]])", 2, false},
        NestingCase{"escapedBackslashThenDepthWithin", R"(["a\\", [[]]])", 3, true},
        NestingCase{"unclosedStringHidesTheRest", R"(["[[[[)", 1, true},
        NestingCase{"stringClosesAfterAnEscape", R"(["a\nb[", [[]]])", 2, false},
        NestingCase{"escapedQuoteThenEscapedBackslash", R"(["\"\\", [[]]])", 2, false},
        NestingCase{"escapesAllAlongALongString", "[\"" + repeated("\\\"[", 100000) + "\", [[]]]", 2, false},
        NestingCase{"backslashAtTheEndLeavesTheStringOpen", "[[\"abc\\", 2, true},
        NestingCase{"backslashAtTheEndAfterDepth", "[[[\"abc\\", 2, false},
        NestingCase{"exactlyAtTheLimit", nestedArrays(kJsonNestingLimit), kJsonNestingLimit, true},
        NestingCase{"oneOverTheLimit", nestedArrays(kJsonNestingLimit + 1), kJsonNestingLimit, false},
        NestingCase{"deeperThanAStackTakes", nestedArrays(kite::test::kStackOverflowingDepth), kJsonNestingLimit, false},
        NestingCase{"unclosedOpenersStillCount", std::string(kJsonNestingLimit + 1, '['), kJsonNestingLimit, false},
        NestingCase{"unbalancedClosersDoNotLendDepth", "]]]][[[", 2, false},
        NestingCase{"unbalancedClosersThenDepthWithin", "}}]][[{", 3, true},
        NestingCase{"countsPastAZeroByte", std::string("[\0[[", 4), 2, false}),
    [](const ::testing::TestParamInfo<NestingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kite
