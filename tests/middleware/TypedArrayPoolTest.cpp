// Recycled script typed arrays and the buffer that lives in one.
#include "FakeScriptArrays.h"

#include "middleware/IOTypedArray.h"
#include "middleware/TypedArrayPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace kite {
namespace middleware {
namespace test {
namespace {

constexpr int kFloat32 = 7;

class TypedArrayPoolTest : public ::testing::Test {
protected:
    // The fake is installed once for the whole suite, so its counters and hook lists carry over
    // from test to test.
    static void SetUpTestSuite() { FakeScriptArrays::install(); }
    void SetUp() override { pool = TypedArrayPool::getInstance(); }
    // The pool is a shared instance too; emptying it keeps an array pushed in one test from being
    // popped in the next.
    void TearDown() override { pool->clearPool(); }

    TypedArrayPool* pool = nullptr;
    FakeScriptArrays& fake = FakeScriptArrays::instance();
};

TEST_F(TypedArrayPoolTest, PopRoundsUpAndPushedArraysComeBack) {
    // A request for 1 byte is rounded up to 1024. The later request for 1000 rounds to the same
    // size and so finds the pushed array, while another kind of the same size does not.
    se::Object* array = pool->pop(kFloat32, 1);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(FakeScriptArrays::of(array)->bytes.size(), 1024u);
    pool->push(kFloat32, 1024, array);
    EXPECT_EQ(pool->pop(kFloat32, 1000), array);
    EXPECT_NE(pool->pop(kFloat32 + 1, 1000), array);
}

TEST_F(TypedArrayPoolTest, FiftyFirstArrayOfAKindIsReleased) {
    std::vector<se::Object*> arrays;
    // The <= makes one array more than the limit. All are popped before any is pushed back, so
    // they are distinct objects.
    for (size_t i = 0; i <= TypedArrayPool::kMaxArraysPerKind; ++i) arrays.push_back(pool->pop(kFloat32, 2048));
    // Only the difference counts, because the total includes releases from earlier tests.
    const int releasedBefore = fake.released;
    for (se::Object* array : arrays) pool->push(kFloat32, 2048, array);
    EXPECT_EQ(fake.released - releasedBefore, 1);
    // The array that finds the pool full is the one released, not an older one already stored.
    EXPECT_EQ(FakeScriptArrays::of(arrays.back())->references, 0);
}

// A second push of a pooled array must not drop the reference the pool still holds.
TEST_F(TypedArrayPoolTest, PushingAPooledArrayAgainKeepsItAlive) {
    se::Object* array = pool->pop(kFloat32, 4096);
    pool->push(kFloat32, 4096, array);
    pool->push(kFloat32, 4096, array);
    EXPECT_EQ(FakeScriptArrays::of(array)->references, 1);
    EXPECT_EQ(pool->pop(kFloat32, 4096), array);
    // The second pop must give a different array; if the double push had stored two entries, two
    // users would share one array.
    EXPECT_NE(pool->pop(kFloat32, 4096), array);
}

TEST_F(TypedArrayPoolTest, AfterAnEngineRestartArraysAreReleasedUntilTheNewEngineStarts) {
    se::Object* pooled = pool->pop(kFloat32, 1024);
    pool->push(kFloat32, 1024, pooled);
    // Only the clean-up half of a restart: the old engine is gone, the new one not up.
    std::vector<renderer::ScriptTypedArrayHooks::Hook> cleanup;
    // The hooks are swapped out before they run, so one that registers itself again adds to the
    // emptied list and not to the one being walked.
    cleanup.swap(fake.afterCleanup);
    for (const auto& hook : cleanup) hook();
    EXPECT_EQ(FakeScriptArrays::of(pooled)->references, 0);

    // With no engine running, the pool still creates arrays on request, but a pushed one is
    // released at once and not kept.
    se::Object* stray = pool->pop(kFloat32, 1024);
    EXPECT_NE(stray, pooled);
    pool->push(kFloat32, 1024, stray);
    EXPECT_EQ(FakeScriptArrays::of(stray)->references, 0);

    std::vector<renderer::ScriptTypedArrayHooks::Hook> init;
    init.swap(fake.afterInit);
    for (const auto& hook : init) hook();
    se::Object* fresh = pool->pop(kFloat32, 1024);
    pool->push(kFloat32, 1024, fresh);
    EXPECT_EQ(FakeScriptArrays::of(fresh)->references, 1);
    EXPECT_EQ(fake.afterCleanup.size(), 1u);  // listening for the next restart
}

TEST_F(TypedArrayPoolTest, TypedArrayBufferGrowsIntoANewArrayKeepingWhatWasWritten) {
    auto* buffer = new IOTypedArray(kFloat32, 1024, true);
    se::Object* first = buffer->getTypeArray();
    ASSERT_EQ(buffer->getCapacity(), 1024u);
    buffer->writeUint32(0xABCD);
    // 2000 bytes do not fit into 1024, so the buffer moves to an array of the next size, 2048, and
    // has to copy the value written before.
    buffer->checkSpace(2000, true);
    EXPECT_EQ(buffer->getCapacity(), 2048u);
    EXPECT_NE(buffer->getTypeArray(), first);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(buffer->getBuffer()), 0xABCDu);
    EXPECT_EQ(pool->pop(kFloat32, 1024), first);  // the outgrown array went back
    // The pointer is noted before the buffer is deleted, to show that the destructor hands its
    // array back to the pool.
    se::Object* grown = buffer->getTypeArray();
    delete buffer;
    EXPECT_EQ(pool->pop(kFloat32, 2048), grown);
}

TEST_F(TypedArrayPoolTest, TypedArrayBufferWithoutAnArrayHasNoStorage) {
    fake.refuseCreation = true;
    IOTypedArray buffer(kFloat32, 1024, false);
    // Creation is refused only while the constructor runs; the fake is shared, so the flag must
    // not stay set for other tests.
    fake.refuseCreation = false;
    EXPECT_EQ(buffer.getBuffer(), nullptr);
    EXPECT_EQ(buffer.getCapacity(), 0u);
    // With no storage the write must not touch memory; it only leaves the out-of-range mark.
    buffer.writeFloat32(1);
    EXPECT_TRUE(buffer.isOutRange());
}

}  // namespace
}  // namespace test
}  // namespace middleware
}  // namespace kite
