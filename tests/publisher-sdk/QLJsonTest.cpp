#include "publisher-sdk/util/QLJson.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/JsonNesting.h"
#include "tests/foundation/NestedJson.h"

namespace kite {
namespace sdk {
namespace {

using kite::test::nestedArrays;

TEST(QLJsonTest, ObjectsBecomeMapsAndArraysVectors) {
    std::optional<Value> parsed = QLJson::parse(R"({"list": [1, 2.5, "x", true, null], "none": {}})");
    ASSERT_TRUE(parsed.has_value());
    ValueVector list{Value(1), Value(2.5), Value("x"), Value(true), Value()};
    EXPECT_EQ(*parsed, Value(ValueMap{{"list", Value(list)}, {"none", Value(ValueMap{})}}));
    EXPECT_FALSE(QLJson::parse(R"({"list": [1, )").has_value());
}

TEST(QLJsonTest, TextNestedUpToTheLimitParsesAndWritesBack) {
    const std::string text = nestedArrays(kJsonNestingLimit);
    std::optional<Value> parsed = QLJson::parse(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(QLJson::write(*parsed), text);
}

// A server's answer nested past what the reader's and the converter's recursion can take
// is refused like any text that is not JSON.
TEST(QLJsonTest, TextNestedTooDeepIsNotJson) {
    EXPECT_FALSE(QLJson::parse(nestedArrays(kite::test::kStackOverflowingDepth)).has_value());
    EXPECT_FALSE(QLJson::parse(nestedArrays(kJsonNestingLimit + 1)).has_value());
}

}  // namespace
}  // namespace sdk
}  // namespace kite
