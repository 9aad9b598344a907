#include <gtest/gtest.h>

#include <cmath>

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonClipping.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"

namespace {

using namespace spine;

struct ClipCase {
    const char* name;
    std::vector<float> polygon;
    float area;  // of what is left of the square (0,0)-(10,10)
};

float clippedArea(SkeletonClipping& clipper) {
    Vector<float>& v = clipper.getClippedVertices();
    Vector<unsigned short>& t = clipper.getClippedTriangles();
    float area = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        float x1 = v[t[i] * 2], y1 = v[t[i] * 2 + 1], x2 = v[t[i + 1] * 2], y2 = v[t[i + 1] * 2 + 1];
        float x3 = v[t[i + 2] * 2], y3 = v[t[i + 2] * 2 + 1];
        area += std::fabs((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1)) / 2;
    }
    return area;
}

// A 10 x 10 square in two triangles, clipped by polygons of either winding, convex and
// concave, and ones too thin to cover anything.
TEST(SkeletonClipping, ClippedAreaOfASquare) {
    const ClipCase cases[] = {
        {"covering everything", {-5, -5, 20, -5, 20, 20, -5, 20}, 100},
        {"left half", {-5, -5, 5, -5, 5, 20, -5, 20}, 50},
        {"left half, other winding", {-5, -5, -5, 20, 5, 20, 5, -5}, 50},
        {"concave notch", {0, 0, 10, 0, 5, 5, 10, 10, 0, 10}, 75},
        {"triangle", {0, 0, 10, 0, 0, 10}, 50},
        {"outside", {20, 20, 30, 20, 30, 30}, 0},
        {"two distinct corners", {1, 1, 1, 1, 6, 6}, 0},
        {"a line", {0, 0, 5, 5, 10, 10}, 0},
        {"a single spot", {3, 3, 3, 3, 3, 3, 3, 3}, 0},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        SkeletonData data;
        BoneData* boneData = new BoneData(0, "root");
        data.getBones().add(boneData);
        SlotData* slotData = new SlotData(0, "clip", *boneData);
        data.getSlots().add(slotData);
        Skeleton skeleton(&data);
        skeleton.updateWorldTransform();
        ClippingAttachment clip("clip");
        clip.setEndSlot(slotData);
        for (float value : c.polygon) clip.getVertices().add(value);
        clip.setWorldVerticesLength(c.polygon.size());
        SkeletonClipping clipper;
        clipper.clipStart(*skeleton.getSlots()[0], &clip);
        EXPECT_TRUE(clipper.isClipping());
        float square[8] = {0, 0, 10, 0, 10, 10, 0, 10};
        float uvs[8] = {0, 1, 1, 1, 1, 0, 0, 0};
        unsigned short triangles[6] = {0, 1, 2, 2, 3, 0};
        clipper.clipTriangles(square, triangles, 6, uvs, 2);
        EXPECT_NEAR(c.area, clippedArea(clipper), 1e-3);
        EXPECT_EQ(clipper.getClippedVertices().size(), clipper.getClippedUVs().size());
        for (size_t i = 0; i < clipper.getClippedTriangles().size(); ++i)
            EXPECT_LT(clipper.getClippedTriangles()[i] * 2u, clipper.getClippedVertices().size());
        // UVs follow the positions: u = x / 10, v = 1 - y / 10 on this square.
        for (size_t i = 0; i + 1 < clipper.getClippedVertices().size(); i += 2) {
            EXPECT_NEAR(clipper.getClippedVertices()[i] / 10, clipper.getClippedUVs()[i], 1e-4);
            EXPECT_NEAR(1 - clipper.getClippedVertices()[i + 1] / 10, clipper.getClippedUVs()[i + 1], 1e-4);
        }
        clipper.clipEnd(*skeleton.getSlots()[0]);
        EXPECT_FALSE(clipper.isClipping());
    }
}

}  // namespace
