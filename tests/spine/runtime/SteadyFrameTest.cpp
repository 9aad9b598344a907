/*
 * Plays one looping animation on one skeleton in steps of 1/60 second, 60 frames to warm up and
 * then 600 during which the allocation count must not move. The counter is declared outside the
 * block that holds the skeleton objects, so it outlives them and can show at the end that no block
 * is still held.
 */
#include <gtest/gtest.h>

#include "spine/runtime/AnimationState.h"
#include "spine/runtime/AnimationStateData.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/Slot.h"
#include "tests/spine/runtime/CountingExtension.h"
#include "tools/spine/SkeletonFiles.h"

namespace {

// After warm-up a frame (state update and apply, world transform, world vertices) must
// not touch the heap: thousands of skeletons run it every frame.
TEST(SteadyFrame, NoAllocationsAfterWarmUp) {
    kite::test::CountingExtension counting;
    {
        kite::spinetool::SkeletonFiles files;
        ASSERT_TRUE(files.load("fixtures/benchmark.json", "fixtures/benchmark.atlas")) << files.error();
        spine::AnimationStateData data(files.data());
        spine::AnimationState state(&data);
        spine::Skeleton skeleton(files.data());
        ASSERT_NE(nullptr, state.setAnimation(0, "loop", true));
        spine::Vector<float> world;
        // Room for the four x,y corners of a region, written from index 0 with a stride of 2.
        // Slots and frames share this one buffer, so the test adds no allocations of its own to
        // the count.
        world.setSize(8, 0);
        auto frame = [&]() {
            state.update(1.0f / 60);
            state.apply(skeleton);
            skeleton.updateWorldTransform();
            for (size_t i = 0; i < skeleton.getDrawOrder().size(); ++i) {
                spine::Slot& slot = *skeleton.getDrawOrder()[i];
                // The cast gives null for an empty slot as well as for other kinds of attachment,
                // and both are skipped.
                if (auto* region = dynamic_cast<spine::RegionAttachment*>(slot.getAttachment()))
                    region->computeWorldVertices(slot.getBone(), world, 0, 2);
            }
        };
        for (int i = 0; i < 60; ++i) frame();
        size_t before = counting.allocations();
        for (int i = 0; i < 600; ++i) frame();
        EXPECT_EQ(before, counting.allocations());
    }
    EXPECT_EQ(0u, counting.liveBlocks());
}

}  // namespace
