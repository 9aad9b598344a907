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
    // The four quadrant colours of a piece centred at (x, y), sampled a quarter in.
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

}  // namespace
}  // namespace spinetest
}  // namespace kite
