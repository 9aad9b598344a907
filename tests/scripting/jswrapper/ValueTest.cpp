#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace {

struct NumberCase {
    const char* name;
    std::function<void(se::Value&)> set;
    double stored;
};

class ValueSetterTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ValueSetterTest, StoresTheExactDouble) {
    se::Value v;
    GetParam().set(v);
    EXPECT_TRUE(v.isNumber());
    EXPECT_EQ(v.toNumber(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ValueSetterTest,
    ::testing::Values(NumberCase{"int8", [](se::Value& v) { v.setInt8(-1); }, -1.0},
                      NumberCase{"uint8", [](se::Value& v) { v.setUint8(255); }, 255.0},
                      NumberCase{"int16", [](se::Value& v) { v.setInt16(-32768); }, -32768.0},
                      NumberCase{"uint32", [](se::Value& v) { v.setUint32(4294967295u); }, 4294967295.0},
                      NumberCase{"long", [](se::Value& v) { v.setLong(-(int64_t(1) << 40)); }, -1099511627776.0},
                      NumberCase{"ulong", [](se::Value& v) { v.setUlong(uint64_t(1) << 53); }, 9007199254740992.0},
                      NumberCase{"float", [](se::Value& v) { v.setFloat(0.5f); }, 0.5}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST(ValueGetterTest, TruncatesTowardZeroThenKeepsTheLowBits) {
    EXPECT_EQ(se::Value(300.7).toUint8(), 44);
    EXPECT_EQ(se::Value(-2.9).toInt32(), -2);
    EXPECT_EQ(se::Value(true).toUint32(), 1u);
    EXPECT_EQ(se::Value(70000.0).toInt16(), 4464);
    EXPECT_EQ(se::Value(-1.5).toLong(), -1);
    EXPECT_FLOAT_EQ(se::Value(false).toFloat(), 0.0f);
}

TEST(ValueGetterTest, NumbersOutsideTheTargetRangeReadAsZero) {
    EXPECT_EQ(se::Value(1e300).toInt32(), 0);
    EXPECT_EQ(se::Value(-1.0).toUint32(), 0u);
    EXPECT_EQ(se::Value(std::nan("")).toLong(), 0);
    EXPECT_EQ(se::Value("7").toInt32(), 0);
}

TEST(ValueStringTest, NullCharPointerMakesNullNotAnEmptyString) {
    const char* none = nullptr;
    EXPECT_TRUE(se::Value(none).isNull());
    se::Value v("text");
    v.setString(none);
    EXPECT_TRUE(v.isNull());
    v.setString(std::string());
    EXPECT_TRUE(v.isString());
    EXPECT_EQ(v.toString(), "");
}

TEST(ValueStringTest, ForcedTextOfEveryKind) {
    EXPECT_EQ(se::Value().toStringForce(), "undefined");
    EXPECT_EQ(se::Value::Null.toStringForce(), "null");
    EXPECT_EQ(se::Value(0.1).toStringForce(), "0.10000000000000001");
    EXPECT_EQ(se::Value(1e21).toStringForce(), "1e+21");
    EXPECT_EQ(se::Value(3).toStringForce(), "3");
    EXPECT_EQ(se::Value(true).toStringForce(), "true");
    EXPECT_EQ(se::Value("s").toStringForce(), "s");
}

TEST(ValueCopyTest, CopiesAndMovesStringsAndSelfAssignmentKeepsThem) {
    se::Value a("hello");
    se::Value b(a);
    EXPECT_EQ(b.toString(), "hello");
    se::Value c(std::move(a));
    EXPECT_EQ(c.toString(), "hello");
    EXPECT_TRUE(a.isUndefined());
    c = c;
    EXPECT_EQ(c.toString(), "hello");
    se::Value& alias = c;
    c = std::move(alias);
    EXPECT_EQ(c.toString(), "hello");
    c.setNumber(2);
    EXPECT_EQ(c.toNumber(), 2.0);
}

TEST(ValueLayoutTest, IsSixteenBytes) { EXPECT_EQ(sizeof(se::Value), 16u); }

// Reference and root counts of object values need a machine.
class ValueObjectTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        object = se::Object::createPlainObject();
    }
    void TearDown() override {
        object->decRef();
        EngineFixture::TearDown();
    }
    se::Object* object = nullptr;
};

TEST_F(ValueObjectTest, AutoRootingTheSameObjectTwiceRootsOnce) {
    se::Value v;
    v.setObject(object, true);
    v.setObject(object, true);
    EXPECT_EQ(object->getRootCount(), 1u);
    EXPECT_EQ(object->getRefCount(), 2);
    v.setObject(object, false);
    EXPECT_EQ(object->getRootCount(), 0u);
    EXPECT_EQ(object->getRefCount(), 2);
}

TEST_F(ValueObjectTest, CopyOfAnAutoRootedValueRootsAgainAndBothGiveBack) {
    {
        se::Value a(object, true);
        se::Value b(a);
        EXPECT_EQ(object->getRootCount(), 2u);
        EXPECT_EQ(object->getRefCount(), 3);
    }
    EXPECT_EQ(object->getRootCount(), 0u);
    EXPECT_EQ(object->getRefCount(), 1);
}

TEST_F(ValueObjectTest, MoveKeepsTheCountsAndEmptiesTheSource) {
    se::Value a(object, true);
    se::Value b;
    b = std::move(a);
    EXPECT_TRUE(a.isUndefined());
    EXPECT_EQ(b.toObject(), object);
    EXPECT_EQ(object->getRootCount(), 1u);
    EXPECT_EQ(object->getRefCount(), 2);
    b.setUndefined();
    EXPECT_EQ(object->getRootCount(), 0u);
}

TEST_F(ValueObjectTest, ResettingToTheObjectItsOnlyReferenceHoldsKeepsItAlive) {
    se::Value v(object);
    object->decRef();  // the value now holds the only reference
    se::Object* same = v.toObject();
    v.setObject(same);
    v = v;
    EXPECT_EQ(same->getRefCount(), 1);
    object = se::Object::createPlainObject();  // for TearDown
}

TEST_F(ValueObjectTest, SettingANullObjectMakesNull) {
    se::Value v(object, true);
    v.setObject(static_cast<se::Object*>(nullptr));
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(object->getRootCount(), 0u);
}

}  // namespace
