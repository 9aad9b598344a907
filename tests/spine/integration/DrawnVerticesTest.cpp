// The positions a skeleton writes into the mesh buffer after 30 frames of each fixture
// animation are the reference runtime's world vertices (tests/spine/integration/expected,
// written by tools/spine-peer/make-expected.sh).
#include "SpineScene.h"

#include "middleware/IOBuffer.h"
#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"
#include "spine/integration/AttachmentVertices.h"
#include "spine/integration/SkeletonAnimation.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/Slot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace kite {
namespace spinetest {
namespace {

// Plays each animation named in a pair's expected file for 30 frames of 1/60 s, renders once more,
// and compares the vertices in the mesh buffer with the numbers in that file. parseExpected turns
// the text into animations holding their slots in file order. The test then walks those slots with
// one running vertex index, so slot lines must stand in the order in which the slots are drawn.
// Node, effect, page texture and mesh buffer come from the scene fixture.
struct DrawnSlot {
    // Used for failure messages; slots are matched to the buffer by position.
    int index = 0;
    std::vector<float> world;
};
struct DrawnAnimation {
    std::string name;
    std::vector<DrawnSlot> slots;
};

// Lines that start with neither word are skipped, as is a slot line before the first animation.
std::vector<DrawnAnimation> parseExpected(const std::string& text) {
    std::vector<DrawnAnimation> animations;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("animation ", 0) == 0) {
            // Drops the ten characters of the prefix and one delimiter at each end of the name: a
            // 16-character line holding "walk" in quotes gives substr(11, 4), which is walk.
            animations.push_back({line.substr(11, line.size() - 12), {}});
        } else if (line.rfind("slot ", 0) == 0 && !animations.empty()) {
            DrawnSlot slot;
            slot.index = std::stoi(line.substr(5));
            // Empty brackets give no numbers, because getline fails at once on an empty stream;
            // such a slot then takes no vertices from the buffer.
            std::string values = line.substr(line.find('[') + 1);
            values = values.substr(0, values.find(']'));
            std::istringstream numbers(values);
            std::string number;
            while (std::getline(numbers, number, ',')) slot.world.push_back(std::stof(number));
            animations.back().slots.push_back(slot);
        }
    }
    return animations;
}

using DrawnVerticesTest = SpineScene;

TEST_F(DrawnVerticesTest, EveryFixtureAnimationDrawsTheReferenceWorldVertices) {
    std::istringstream pairs(readTestFile("runtime/fixtures/pairs.txt"));
    std::string skeletonName, atlasName;
    size_t compared = 0;
    while (pairs >> skeletonName >> atlasName) {
        const std::string expectedText = readTestFile("integration/expected/verts-" + skeletonName + "--" +
                                                      atlasName + ".txt");
        const std::vector<DrawnAnimation> expected = parseExpected(expectedText);
        ASSERT_FALSE(expected.empty()) << skeletonName;
        std::unique_ptr<LoadedSkeleton> data = LoadedSkeleton::withEveryPage(
            readTestFile("runtime/fixtures/" + skeletonName + ".json"),
            readTestFile("runtime/fixtures/" + atlasName + ".atlas"), page->texture());
        ASSERT_NE(data->data, nullptr) << data->error;
        for (const DrawnAnimation& animation : expected) {
            SCOPED_TRACE(skeletonName + " " + atlasName + " " + animation.name);
            auto* drawn = new spine::SkeletonAnimation();
            drawn->initWithSkeleton(new spine::Skeleton(data->data), true);
            drawn->bindNodeProxy(node);
            drawn->setEffect(effect);
            ASSERT_NE(drawn->setAnimation(0, animation.name, true), nullptr);
            for (int i = 0; i < 30; ++i) frame(1.0f / 60);
            // Once more without clipping, so every slot's vertices are written whole.
            spine::Vector<spine::Slot*>& slots = drawn->getSkeleton()->getSlots();
            // A slot without an attachment passes through untouched, since dynamic_cast of null
            // gives null.
            for (size_t i = 0; i < slots.size(); ++i) {
                if (dynamic_cast<spine::ClippingAttachment*>(slots[i]->getAttachment())) slots[i]->setAttachment(nullptr);
            }
            middleware::MiddlewareManager::getInstance()->render(0);
            const middleware::IOBuffer& vb = meshBuffer()->getVB();
            const auto* vertices = reinterpret_cast<const spine::ColorVertex*>(vb.getBuffer());
            size_t next = 0;
            for (const DrawnSlot& slot : animation.slots) {
                // Written as v + 1 < size, not v < size - 1, which would wrap around for an empty
                // slot.
                for (size_t v = 0; v + 1 < slot.world.size(); v += 2, ++next) {
                    // Fatal, so the reads below stay within what was written.
                    ASSERT_LT(next, vb.getCurPos() / sizeof(spine::ColorVertex)) << "slot " << slot.index;
                    EXPECT_NEAR(vertices[next].x, slot.world[v], 1e-3) << "slot " << slot.index << " vertex " << v / 2;
                    EXPECT_NEAR(vertices[next].y, slot.world[v + 1], 1e-3) << "slot " << slot.index;
                    ++compared;
                }
            }
            // The loop shows that each expected vertex was drawn; this shows that no further ones
            // were.
            EXPECT_EQ(next, vb.getCurPos() / sizeof(spine::ColorVertex));
            drawn->release();
        }
    }
    // Keeps an empty pair list, or expected files without vertices, from passing.
    EXPECT_GT(compared, 100u);
}

}  // namespace
}  // namespace spinetest
}  // namespace kite
