// Skeletons drawn through the render flow and read back: every region, a region packed
// turned, a mesh and a second page show their quadrants where they belong; blend modes
// with and without premultiplied alpha, two-colour tint and clipping change the pixels as
// GL blending of the written colours predicts.
#include "SpineScene.h"

#include "spine/integration/SkeletonAnimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kite {
namespace spinetest {
namespace {

class SkeletonPixelTest : public SpineScene {
protected:
    // The four quadrant colours of an image drawn centred at (x, y), sampled a quarter in.
    void expectQuadrants(float x, float y, float halfWidth, float halfHeight, const char* what) {
        const float dx = halfWidth / 2, dy = halfHeight / 2;
        EXPECT_TRUE(near(at(x - dx, y + dy), kTopLeft)) << what << " top left";
        EXPECT_TRUE(near(at(x + dx, y + dy), kTopRight)) << what << " top right";
        EXPECT_TRUE(near(at(x - dx, y - dy), kBottomLeft)) << what << " bottom left";
        EXPECT_TRUE(near(at(x + dx, y - dy), kBottomRight)) << what << " bottom right";
    }
};

TEST_F(SkeletonPixelTest, RegionsTurnedRegionsMeshesAndSecondPagesShowTheirQuadrants) {
    ASSERT_NE(addSkeleton(skeletonJson({{"quad", -16, 12}, {"turned", 16, 12}, {"grid", -16, -14},
                                        {"other", 16, -14}})),
              nullptr);
    frame();
    expectQuadrants(-16, 12, 8, 8, "region");
    expectQuadrants(16, 12, 8, 4, "turned region");
    expectQuadrants(-16, -14, 8, 8, "mesh");
    expectQuadrants(16, -14, 8, 8, "second page");
    EXPECT_TRUE(near(at(0, 0), {kGrey, kGrey, kGrey, 255}));
    EXPECT_TRUE(near(at(-16, 22), {kGrey, kGrey, kGrey, 255}));
}

// What GL's blending of the fragment (texel times vertex colour) over the grey target
// gives for the factors of each blend mode.
Rgba blended(const Rgba& texel, const std::array<float, 4>& vertex, int mode, bool premultiplied) {
    std::array<float, 4> src{};
    for (int i = 0; i < 4; ++i) src[i] = texel[i] / 255.0f * vertex[i];
    const float grey = 128 / 255.0f;
    const std::array<float, 4> dst = {grey, grey, grey, 1};
    Rgba out{};
    for (int i = 0; i < 4; ++i) {
        float sf = 0, df = 0;
        switch (mode) {
            case 1: sf = premultiplied ? 1 : src[3]; df = 1; break;
            case 2: sf = dst[i]; df = 1 - src[3]; break;
            case 3: sf = 1; df = 1 - src[i]; break;
            default: sf = premultiplied ? 1 : src[3]; df = 1 - src[3]; break;
        }
        const float value = std::min(1.0f, src[i] * sf + dst[i] * df);
        out[i] = static_cast<uint8_t>(std::lround(value * 255));
    }
    return out;
}

TEST_F(SkeletonPixelTest, BlendModesWithAndWithoutPremultipliedAlphaBlendAsTheirFactorsSay) {
    for (bool premultiplied : {false, true}) {
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(std::string("mode ") + std::to_string(mode) + (premultiplied ? " premultiplied" : ""));
            SlotSpec slot{"quad", 0, 0, mode, "ffffff80"};
            ASSERT_NE(addSkeleton(skeletonJson({slot})), nullptr);
            skeleton->setOpacityModifyRGB(premultiplied);
            frame();
            const float alpha = 128 / 255.0f;
            const float light = premultiplied ? alpha : 1;
            const std::array<float, 4> vertex = {light, light, light, alpha};
            EXPECT_TRUE(near(at(-4, 4), blended(kTopLeft, vertex, mode, premultiplied)));
            EXPECT_TRUE(near(at(4, -4), blended(kBottomRight, vertex, mode, premultiplied)));
            skeleton->release();
            skeleton = nullptr;
        }
    }
}

TEST_F(SkeletonPixelTest, ADarkColourFillsWhatTheTexelLeavesDark) {
    SlotSpec slot{"quad"};
    slot.dark = "0000ff";
    ASSERT_NE(addSkeleton(skeletonJson({slot}), true), nullptr);
    frame();
    EXPECT_TRUE(near(at(-4, 4), {255, 0, 255, 255}));
    EXPECT_TRUE(near(at(4, 4), {0, 255, 255, 255}));
    EXPECT_TRUE(near(at(-4, -4), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(4, -4), {255, 255, 255, 255}));
}

TEST_F(SkeletonPixelTest, AClippingSlotCutsTheSlotsItCovers) {
    SlotSpec clip{"clip"};
    clip.clipPolygon = {-20, -20, 0, -20, 0, 20, -20, 20};
    ASSERT_NE(addSkeleton(skeletonJson({clip, {"quad"}, {"quad", 0, 20}})), nullptr);
    frame();
    const Rgba grey = {kGrey, kGrey, kGrey, 255};
    EXPECT_TRUE(near(at(-4, 4), kTopLeft));
    EXPECT_TRUE(near(at(-4, -4), kBottomLeft));
    EXPECT_TRUE(near(at(4, 4), grey));
    EXPECT_TRUE(near(at(4, -4), grey));
    // The clip ends with the slot after it.
    EXPECT_TRUE(near(at(4, 24), kTopRight));
}

TEST_F(SkeletonPixelTest, BatchedSkeletonsDrawInWorldSpaceAtTheNodesPlace) {
    ASSERT_NE(addSkeleton(skeletonJson({{"quad"}})), nullptr);
    nodes->setPosition(node, 12, -10);
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched);
        skeleton->setBatchEnabled(batched);
        frame();
        EXPECT_TRUE(near(at(12 - 4, -10 + 4), kTopLeft));
        EXPECT_TRUE(near(at(12 + 4, -10 - 4), kBottomRight));
        EXPECT_TRUE(near(at(0, 0), {kGrey, kGrey, kGrey, 255}));
    }
}

}  // namespace
}  // namespace spinetest
}  // namespace kite
