/*
 * Pins down how a kite::Value converts, compares, copies, moves and changes its type. Two tables
 * carry most of the checks: each row of ConversionCase or EqualityCase becomes a test of its own
 * through a value-parameterised fixture, and the row's name ends up in the test's name. The single
 * tests after them cover what a row cannot show: numbers outside the target's range, ownership of
 * nested payloads, and assignment from inside the value itself. Each test builds its own values,
 * so rows and tests can be added in any order.
 */
#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace {

using kite::Value;
using kite::ValueMap;
using kite::ValueMapIntKey;
using kite::ValueVector;

// One input with the result expected from each scalar conversion. There is no column for
// toFloat(), because the test gets that number by narrowing asDouble.
struct ConversionCase {
    const char* name;
    Value value;
    int asByte;
    int asInt;
    unsigned int asUnsigned;
    double asDouble;
    bool asBool;
    std::string asString;
};

class ValueConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ValueConversion, ConvertsToEveryScalar) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(c.value.toByte(), c.asByte);
    EXPECT_EQ(c.value.toInt(), c.asInt);
    EXPECT_EQ(c.value.toUnsigned(), c.asUnsigned);
    // Rows built from a float expect static_cast<double>(2.9f) rather than 2.9: widening keeps the
    // float's rounding error, which is far larger than the few units in the last place allowed
    // here.
    EXPECT_DOUBLE_EQ(c.value.toDouble(), c.asDouble);
    EXPECT_FLOAT_EQ(c.value.toFloat(), static_cast<float>(c.asDouble));
    EXPECT_EQ(c.value.toBool(), c.asBool);
    EXPECT_EQ(c.value.toString(), c.asString);
}

// Integers wrap into narrower types: 300 as a byte is 300 - 256 = 44, and -1 is 255. Floats first
// lose their fraction towards zero, so -2.9f becomes -2 and then 254. 1e10f is held at INT_MAX as
// an int, but as an unsigned it gives 1e10 - 2 * 4294967296 = 1410065408. A byte prints as its
// character, and a vector or map converts to zero, false and empty text even when it has elements.
// gtest allows only letters, digits and underscores in the names, hence float2_9.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueConversion,
    ::testing::Values(
        ConversionCase{"none", Value(), 0, 0, 0u, 0.0, false, ""},
        ConversionCase{"byte", Value(static_cast<unsigned char>(65)), 65, 65, 65u, 65.0, true, "A"},
        ConversionCase{"integer300", Value(300), 44, 300, 300u, 300.0, true, "300"},
        ConversionCase{"negativeInteger", Value(-1), 255, -1, 4294967295u, -1.0, true, "-1"},
        ConversionCase{"unsignedHigh", Value(4294967295u), 255, -1, 4294967295u, 4294967295.0, true, "4294967295"},
        ConversionCase{"float2_9", Value(2.9f), 2, 2, 2u, static_cast<double>(2.9f), true, "2.9"},
        ConversionCase{"floatMinus2_9", Value(-2.9f), 254, -2, 4294967294u, static_cast<double>(-2.9f), true,
                       "-2.9"},
        ConversionCase{"float0_1", Value(0.1f), 0, 0, 0u, static_cast<double>(0.1f), true, "0.1"},
        ConversionCase{"float1e10", Value(1e10f), 0, INT_MAX, 1410065408u, 1e10, true, "1e+10"},
        ConversionCase{"double0_1", Value(0.1), 0, 0, 0u, 0.1, true, "0.1"},
        ConversionCase{"doubleZero", Value(0.0), 0, 0, 0u, 0.0, false, "0"},
        ConversionCase{"true", Value(true), 1, 1, 1u, 1.0, true, "true"},
        ConversionCase{"false", Value(false), 0, 0, 0u, 0.0, false, "false"},
        ConversionCase{"numericString", Value("42"), 42, 42, 42u, 42.0, true, "42"},
        ConversionCase{"longDecimal", Value("1.123456789"), 1, 1, 1u, 1.1234567, true, "1.123456789"},
        ConversionCase{"nullString", Value(static_cast<const char*>(nullptr)), 0, 0, 0u, 0.0, true, ""},
        ConversionCase{"vector", Value(ValueVector{Value(1)}), 0, 0, 0u, 0.0, false, ""},
        ConversionCase{"map", Value(ValueMap{{"a", Value(1)}}), 0, 0, 0u, 0.0, false, ""}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST(Value, StringTruthIsFalseOnlyForZeroAndFalse) {
    // The comparison respects case: "False" is not "false" and so counts as true, just like "no".
    const std::pair<const char*, bool> cases[] = {
        {"0", false}, {"false", false}, {"False", true}, {"", true}, {"no", true}};
    for (const auto& c : cases) EXPECT_EQ(Value(c.first).toBool(), c.second) << '"' << c.first << '"';
}

// Casting a floating-point number to an integer type that cannot hold it is undefined in C++, so
// the range has to be checked before the cast. NaN gives 0, and these huge values end at the
// nearest limit, such as INT_MIN for -1e300.
TEST(Value, OutOfRangeFloatsConvertWithoutUndefinedBehaviour) {
    EXPECT_EQ(Value(std::numeric_limits<double>::quiet_NaN()).toInt(), 0);
    EXPECT_EQ(Value(-1e300).toInt(), INT_MIN);
    EXPECT_EQ(Value(1e300).toByte(), 255);
    EXPECT_EQ(Value(std::numeric_limits<float>::infinity()).toUnsigned(), 4294967295u);
}

// Digits past the seventh are cut, not rounded: 3.14159265358979 gives 3.1415926, where rounding
// would give 3.1415927.
TEST(Value, TheDecimalParserReadsSevenDigitsAfterThePoint) {
    EXPECT_DOUBLE_EQ(Value("3.14159265358979").toDouble(), 3.1415926);
    EXPECT_DOUBLE_EQ(Value("-0.5").toDouble(), -0.5);
    // 300 ones make about 1.1e299, which a double can still hold, so the whole part must not be
    // collected in an integer type.
    std::string veryLong(300, '1');
    EXPECT_GT(Value(veryLong).toDouble(), 1e250);
}

struct EqualityCase {
    const char* name;
    Value left;
    Value right;
    bool equal;
};

class ValueEquality : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(ValueEquality, ComparesByTypeAndContent) {
    const EqualityCase& c = GetParam();
    // Both operators are checked, so that != cannot drift away from ==.
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.left != c.right, !c.equal);
}

// 1.0000001f is stored as 1 + FLT_EPSILON, so both epsilon rows differ by exactly one epsilon and
// the tolerance has to include it. The 1e-12 row would come out equal if doubles were compared
// with the float tolerance. Maps are tried in both directions, because walking over the left map
// alone would miss the extra key "b" on the right.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueEquality,
    ::testing::Values(
        EqualityCase{"nulls", Value(), Value(), true},
        EqualityCase{"differentTypes", Value(1), Value(1u), false},
        EqualityCase{"floatsWithinEpsilon", Value(1.0f), Value(1.0000001f), true},
        EqualityCase{"floatsApart", Value(1.0f), Value(1.001f), false},
        EqualityCase{"doublesWithinEpsilon", Value(1.0), Value(1.0 + DBL_EPSILON), true},
        EqualityCase{"doublesApart", Value(1.0), Value(1.0 + 1e-12), false},
        EqualityCase{"strings", Value("abc"), Value(std::string("abc")), true},
        EqualityCase{"stringsDiffer", Value("abc"), Value("abd"), false},
        EqualityCase{"vectors", Value(ValueVector{Value(1), Value("x")}), Value(ValueVector{Value(1), Value("x")}),
                     true},
        EqualityCase{"vectorsOutOfOrder", Value(ValueVector{Value(1), Value(2)}),
                     Value(ValueVector{Value(2), Value(1)}), false},
        EqualityCase{"mapSubset", Value(ValueMap{{"a", Value(1)}}), Value(ValueMap{{"a", Value(1)}, {"b", Value(2)}}),
                     false},
        EqualityCase{"mapSuperset", Value(ValueMap{{"a", Value(1)}, {"b", Value(2)}}), Value(ValueMap{{"a", Value(1)}}),
                     false},
        EqualityCase{"mapsSameKeysOtherValue", Value(ValueMap{{"a", Value(1)}}), Value(ValueMap{{"a", Value(2)}}),
                     false},
        EqualityCase{"intKeyMaps", Value(ValueMapIntKey{{1, Value("a")}}), Value(ValueMapIntKey{{1, Value("a")}}),
                     true}),
    [](const ::testing::TestParamInfo<EqualityCase>& info) { return info.param.name; });

TEST(Value, CopiesAreDeep) {
    Value original(ValueMap{{"list", Value(ValueVector{Value(1)})}});
    Value copy(original);
    // The change is made two levels down, in a vector inside the map, so a copy that shared nested
    // payloads would alter the original too.
    copy.getMap()["list"].getVector().push_back(Value(2));
    EXPECT_EQ(original.getMap().at("list").getVector().size(), 1u);
    EXPECT_EQ(copy.getMap().at("list").getVector().size(), 2u);
}

// Covers the move constructor and move assignment. The moved-from objects are read on purpose,
// since being null afterwards is part of the contract.
TEST(Value, MovingLeavesTheSourceNull) {
    Value source("text");
    Value target(std::move(source));
    EXPECT_TRUE(source.isNull());
    EXPECT_EQ(target.toString(), "text");
    Value assigned(5);
    assigned = std::move(target);
    EXPECT_TRUE(target.isNull());
    EXPECT_EQ(assigned.toString(), "text");
}

TEST(Value, AssignmentChangesTheType) {
    Value v("text");
    v = 7;
    EXPECT_EQ(v.getType(), Value::Type::INTEGER);
    v = 7u;
    EXPECT_EQ(v.getType(), Value::Type::UNSIGNED);
    v = 2.5;
    EXPECT_EQ(v.getType(), Value::Type::DOUBLE);
    v = true;
    EXPECT_EQ(v.getType(), Value::Type::BOOLEAN);
    v = std::string("again");
    EXPECT_EQ(v.getType(), Value::Type::STRING);
    EXPECT_EQ(v.toString(), "again");
}

TEST(Value, AssigningAnElementOfItselfIsSafe) {
    Value v(ValueVector{Value(ValueVector{Value(1), Value(2)}), Value(3)});
    // The right side lives inside the payload that this assignment replaces. It has to be taken
    // out before that payload is released, or the source would be destroyed while it is being
    // read.
    v = v.getVector()[0];
    ASSERT_EQ(v.getType(), Value::Type::VECTOR);
    EXPECT_EQ(v.getVector().size(), 2u);

    Value m(ValueMap{{"inner", Value("kept")}});
    // The same hazard with a move: the map that holds the source goes away in the same assignment.
    m = std::move(m.getMap()["inner"]);
    EXPECT_EQ(m.toString(), "kept");
}

TEST(Value, ResetGivesAnEmptyPayloadOfTheType) {
    Value v(3);
    v.reset(Value::Type::MAP);
    ASSERT_EQ(v.getType(), Value::Type::MAP);
    EXPECT_TRUE(v.getMap().empty());
    EXPECT_FLOAT_EQ(v.getMap().max_load_factor(), 1.0f);
    v.getMap()["k"] = Value(1);
    // Resetting to the type the value already has keeps its contents, so the entry "k" is still
    // there.
    v.reset(Value::Type::MAP);
    EXPECT_EQ(v.getMap().size(), 1u);
}

// The byte has code 1 and the map with integer keys code 10; a type inserted between them would
// shift the later code and fail here.
TEST(Value, TypeCodesAreStable) {
    EXPECT_EQ(static_cast<int>(Value(static_cast<unsigned char>(1)).getType()), 1);
    EXPECT_EQ(static_cast<int>(Value(ValueMapIntKey{}).getType()), 10);
    EXPECT_TRUE(Value::Null.isNull());
    EXPECT_TRUE(kite::ValueMapNull.empty());
}

}  // namespace
