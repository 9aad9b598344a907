/*
 * Runs the runtime under a counting extension and checks, once the objects are deleted, what was
 * reported and what is still allocated. The first test loads a whole skeleton from fixtures and
 * gathers colour addresses from the skeleton, its slots, their data and the skins' attachments.
 * The second builds two skins by hand around one attachment and follows its holder count.
 */
#include <gtest/gtest.h>

#include <vector>

#include "spine/runtime/Atlas.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/SkeletonJson.h"
#include "spine/runtime/Skin.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "tests/spine/runtime/CountingExtension.h"

namespace {

// Script pairs colours living inside other objects by their address; when the owner dies
// each must be reported, and every block the runtime took must be back.
TEST(EmbeddedColor, EveryOwnerReportsItsColoursAndEveryBlockIsFreed) {
    // Must come before the first runtime object, so that blocks are counted from the start, and
    // must outlive the last one.
    kite::test::CountingExtension counting;
    // Kept as plain addresses: after the deletes they are only looked up, never read through.
    std::vector<const void*> colours;
    {
        // The inner scope ends json as well, before the blocks are counted.
        spine::Atlas* atlas = new spine::Atlas(spine::String("fixtures/showcase.atlas"), nullptr);
        ASSERT_TRUE(atlas->getError().isEmpty());
        spine::SkeletonJson json(atlas);
        spine::SkeletonData* data = json.readSkeletonDataFile(spine::String("fixtures/showcase.json"));
        ASSERT_NE(nullptr, data) << json.getError().buffer();
        spine::Skeleton* skeleton = new spine::Skeleton(data);
        skeleton->setSkin("caped");
        colours.push_back(&skeleton->getColor());
        for (size_t i = 0; i < skeleton->getSlots().size(); ++i) {
            spine::Slot* slot = skeleton->getSlots()[i];
            colours.push_back(&slot->getColor());
            colours.push_back(&slot->getDarkColor());
            colours.push_back(&slot->getData().getColor());
            colours.push_back(&slot->getData().getDarkColor());
        }
        size_t attachmentColours = 0;
        for (size_t s = 0; s < data->getSkins().size(); ++s) {
            spine::Skin* skin = data->getSkins()[s];
            for (size_t i = 0; i < skin->getEntries().size(); ++i) {
                for (size_t j = 0; j < skin->getEntries()[i].size(); ++j) {
                    spine::Attachment* a = skin->getEntries()[i][j].attachment;
                    if (auto* region = dynamic_cast<spine::RegionAttachment*>(a)) {
                        colours.push_back(&region->getColor());
                        attachmentColours++;
                    } else if (auto* mesh = dynamic_cast<spine::MeshAttachment*>(a)) {
                        colours.push_back(&mesh->getColor());
                        attachmentColours++;
                    }
                }
            }
        }
        EXPECT_GT(attachmentColours, 8u);
        // Nothing may be reported early, so the reports found later come from the deletes.
        for (const void* colour : colours) EXPECT_FALSE(counting.wasForgotten(colour));
        // Users go before what they were built from: skeleton, then data, then atlas.
        delete skeleton;
        delete data;
        delete atlas;
    }
    for (const void* colour : colours) EXPECT_TRUE(counting.wasForgotten(colour));
    // Shows the extension was really in use; otherwise zero live blocks would prove nothing.
    EXPECT_GT(counting.allocations(), 100u);
    EXPECT_EQ(0u, counting.liveBlocks());
}

TEST(EmbeddedColor, SkinsFreeSharedAttachmentsByHolderCountNotScriptCount) {
    kite::test::CountingExtension counting;
    {
        spine::Skin* first = new spine::Skin("first");
        spine::Skin* second = new spine::Skin("second");
        spine::RegionAttachment* region = new spine::RegionAttachment("r");
        first->setAttachment(0, "r", region);
        // The second skin takes the same pointer, not a copy, so the count goes to 2.
        second->addSkin(first);
        EXPECT_EQ(2, region->getHolderCount());
        // Script dropping more counts than it took must not free what the skins still hold.
        region->dereference();
        region->dereference();
        delete first;
        EXPECT_EQ(1, region->getHolderCount());
        EXPECT_EQ(region, second->getAttachment(0, "r"));
        // The last holder goes, and the region must be freed with it for the live count to reach
        // 0.
        delete second;
    }
    EXPECT_EQ(0u, counting.liveBlocks());
}

}  // namespace
