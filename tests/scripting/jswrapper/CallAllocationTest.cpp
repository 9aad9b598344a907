// A call from native code into script, as the game makes every frame, allocates nothing
// on the native heap once its arguments exist. The count covers every operator new of the
// process, which is why this suite is a binary of its own and stays out of the sanitizers.
#include <gtest/gtest.h>

#include "tests/scripting/jswrapper/EngineFixture.h"
#include "tests/support/CountingAllocator.h"

namespace {

constexpr int kCalls = 100;

class CallAllocationTest : public EngineFixture {};

TEST_F(CallAllocationTest, CallsWithFewArgumentsAllocateNothing) {
    ASSERT_TRUE(run("var total = 0; function tick(a, b) { total += (a | 0) + (b | 0); return total; }"));
    se::Value tick;
    ASSERT_TRUE(global()->getProperty("tick", &tick) && tick.isObject());
    const se::ValueArray none;
    const se::ValueArray two{se::Value(1), se::Value(2)};
    se::Value result;
    ASSERT_TRUE(tick.toObject()->call(two, nullptr, &result));
    const size_t before = heapAllocationCount();
    for (int i = 0; i < kCalls; ++i) {
        tick.toObject()->call(none, nullptr);
        tick.toObject()->call(two, nullptr, &result);
    }
    EXPECT_EQ(heapAllocationCount() - before, 0u);
    EXPECT_EQ(result.toNumber(), 3.0 * (kCalls + 1));
}

// More arguments than the stack holds still arrive, in order.
TEST_F(CallAllocationTest, ManyArgumentsArriveInOrder) {
    ASSERT_TRUE(run("function digits() { return Array.prototype.join.call(arguments, ''); }"));
    se::Value digits;
    ASSERT_TRUE(global()->getProperty("digits", &digits) && digits.isObject());
    se::ValueArray args;
    for (int i = 0; i < 12; ++i) args.push_back(se::Value(i % 10));
    se::Value result;
    ASSERT_TRUE(digits.toObject()->call(args, nullptr, &result));
    EXPECT_EQ(result.toString(), "012345678901");
}

}  // namespace
