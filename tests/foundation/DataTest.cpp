/*
 * Checks how the byte container owns its memory: copying makes a block of its own, moving and
 * adopting take over an existing block, and detaching gives it up. Block addresses are compared to
 * tell a handover from a copy. An empty container has a null pointer and size 0, however it became
 * empty.
 */
#include "foundation/Data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

const unsigned char kBytes[] = {1, 2, 3, 4};

TEST(Data, CopyFromCopiesTheBytes) {
    kite::Data data;
    data.copyFrom(kBytes, sizeof(kBytes));
    ASSERT_EQ(data.getSize(), 4);
    EXPECT_NE(data.getBytes(), kBytes);
    EXPECT_EQ(memcmp(data.getBytes(), kBytes, 4), 0);
}

TEST(Data, CopyFromWithNoBytesLeavesItEmpty) {
    for (int64_t size : {0, -1}) {
        kite::Data data;
        // Filled first, so the second call has to drop the old bytes as well as copy nothing.
        data.copyFrom(kBytes, sizeof(kBytes));
        data.copyFrom(kBytes, size);
        EXPECT_TRUE(data.isEmpty()) << size;
        EXPECT_EQ(data.getBytes(), nullptr);
        EXPECT_EQ(data.getSize(), 0);
    }
}

TEST(Data, CopyFromItsOwnBytesKeepsThem) {
    kite::Data data;
    data.copyFrom(kBytes, sizeof(kBytes));
    // The source lies inside the block that is being replaced. Releasing the old block before
    // copying would read freed memory; the bytes 2 and 3 have to survive.
    data.copyFrom(data.getBytes() + 1, 2);
    ASSERT_EQ(data.getSize(), 2);
    EXPECT_EQ(data.getBytes()[0], 2);
    EXPECT_EQ(data.getBytes()[1], 3);
}

TEST(Data, CopiesAreDeepAndMovesLeaveTheSourceEmpty) {
    kite::Data original;
    original.copyFrom(kBytes, sizeof(kBytes));
    kite::Data copy(original);
    EXPECT_NE(copy.getBytes(), original.getBytes());
    EXPECT_EQ(copy.getSize(), 4);

    unsigned char* block = original.getBytes();
    kite::Data moved(std::move(original));
    EXPECT_EQ(moved.getBytes(), block);
    EXPECT_TRUE(original.isEmpty());

    kite::Data assigned;
    // Gives the target a block of its own, so the move assignment has something to replace.
    assigned.copyFrom(kBytes, 1);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.getBytes(), block);
    EXPECT_TRUE(moved.isEmpty());
}

TEST(Data, AdoptAndDetachHandOverTheBlock) {
    auto* block = static_cast<unsigned char*>(malloc(3));
    kite::Data data;
    data.adoptBuffer(block, 3);
    EXPECT_EQ(data.getBytes(), block);
    int64_t size = 0;
    EXPECT_EQ(data.detachBuffer(&size), block);
    EXPECT_EQ(size, 3);
    EXPECT_TRUE(data.isEmpty());
    // After detachBuffer the block belongs to the caller again. Had the container kept it, this
    // would free it twice.
    free(block);
}

TEST(Data, DetachingAnEmptyDataGivesNothing) {
    kite::Data data;
    // Starts at a wrong value to show that an empty container writes 0. The size argument may also
    // be left out, as the last call does.
    int64_t size = 99;
    EXPECT_EQ(data.detachBuffer(&size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data.detachBuffer(), nullptr);
}

TEST(Data, TheSharedNullIsEmpty) { EXPECT_TRUE(kite::Data::Null.isEmpty()); }

}  // namespace
