// The memory of a cached animation's frames: aligned, never handed out twice before a rewind,
// handed out again from the same blocks after one, and a buffer or record list that grows in
// it keeping what it held.
#include "spine/integration/FrameArena.h"
#include "spine/integration/FrameArenaAllocator.h"
#include "spine/integration/FrameArenaBuffer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kite {
namespace spinetest {
namespace {

using spine::FrameArena;

struct Request {
    const char* what;
    std::vector<size_t> sizes;
};

// A frame's records of a few bytes, buffers of several kilobytes, and one larger than any block.
const Request kRequests[] = {
    {"small records", {8, 24, 36, 1, 16, 15, 17}},
    {"a frame's buffers", {3904, 5760, 720, 48, 32, 3904, 5760, 720, 48, 32, 3904, 5760, 720}},
    {"one larger than a block", {100, 200 * 1024, 100}},
};

class FrameArenaTest : public ::testing::TestWithParam<Request> {};

TEST_P(FrameArenaTest, HandsOutAlignedRoomThatNoOtherRequestSharesAndTheSameAfterARewind) {
    FrameArena arena;
    std::vector<uint8_t*> first;
    for (int round = 0; round < 2; ++round) {
        std::vector<std::pair<uint8_t*, size_t>> given;
        for (size_t size : GetParam().sizes) {
            auto* at = static_cast<uint8_t*>(arena.allocate(size));
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % FrameArena::kAlignment, 0u);
            // Written whole, so an overlap shows as a changed byte below.
            std::memset(at, static_cast<int>(given.size() + 1), size);
            given.emplace_back(at, size);
        }
        for (size_t i = 0; i < given.size(); ++i) {
            for (size_t b = 0; b < given[i].second; ++b) ASSERT_EQ(given[i].first[b], i + 1) << "request " << i;
        }
        if (round == 0) {
            for (const auto& entry : given) first.push_back(entry.first);
            const size_t held = arena.heldBytes();
            arena.rewind();
            EXPECT_EQ(arena.heldBytes(), held);
        } else {
            for (size_t i = 0; i < given.size(); ++i) EXPECT_EQ(given[i].first, first[i]) << "request " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, FrameArenaTest, ::testing::ValuesIn(kRequests),
                         [](const ::testing::TestParamInfo<Request>& info) {
                             std::string name = info.param.what;
                             for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(FrameArenaStorageTest, BuffersAndRecordListsGrowInTheArenaKeepingWhatTheyHeld) {
    FrameArena arena;
    spine::FrameArenaBuffer buffer(&arena);
    std::vector<int, spine::FrameArenaAllocator<int>> records{spine::FrameArenaAllocator<int>(&arena)};
    for (int i = 0; i < 5000; ++i) {
        buffer.checkSpace(sizeof(i), true);
        buffer.writeInt32(i);
        records.push_back(i);
    }
    EXPECT_FALSE(buffer.isOutRange());
    ASSERT_EQ(buffer.getCurPos(), 5000 * sizeof(int));
    for (int i = 0; i < 5000; ++i) {
        int value = 0;
        std::memcpy(&value, buffer.getBuffer() + i * sizeof(int), sizeof(value));
        ASSERT_EQ(value, i);
        ASSERT_EQ(records[static_cast<size_t>(i)], i);
    }
    EXPECT_GE(arena.heldBytes(), buffer.getCapacity() + records.capacity() * sizeof(int));
    // Without an arena both are the heap's, as any buffer and list.
    spine::FrameArenaBuffer own;
    own.checkSpace(64, true);
    EXPECT_GE(own.getCapacity(), 64u);
    std::vector<int, spine::FrameArenaAllocator<int>> heap;
    heap.assign(100, 7);
    EXPECT_EQ(heap[99], 7);
}

}  // namespace
}  // namespace spinetest
}  // namespace kite
