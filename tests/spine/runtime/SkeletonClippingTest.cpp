/*
 * Measures clipping and triangulation by area instead of comparing exact vertices, so the tests
 * leave open how a shape is cut up. The clipping tests fill a ClipRig's attachment with corners,
 * call clipStart, push a textured square through clipTriangles and read the clipped vertices,
 * triangles and UVs before clipEnd. The outline tests hand polygons straight to Triangulator and
 * add up signed areas of its triangles. A change to the bone has to be followed by
 * updateWorldTransform before clipStart, or the polygon is still taken from the old pose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonClipping.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/Triangulator.h"

namespace {

using namespace spine;

struct ClipCase {
    const char* name;
    // Corners as x, y pairs in one flat list, so its size is twice the number of corners; that
    // size is what setWorldVerticesLength receives.
    std::vector<float> polygon;
    float area;  // of what is left of the square (0,0)-(10,10)
};

SlotData* addBoneAndSlot(SkeletonData& data) {
    BoneData* bone = new BoneData(0, "root");
    data.getBones().add(bone);
    SlotData* slot = new SlotData(0, "clip", *bone);
    data.getSlots().add(slot);
    return slot;
}

// One bone, one slot and a clipping attachment ending at that slot, its corners to be added.
struct ClipRig {
    // The order of these members matters: they are initialised as declared, so slotData's
    // initialiser fills the data with its bone and slot before the skeleton is built from it. With
    // skeleton placed ahead of slotData it would be built from empty data and getSlots()[0] would
    // not exist.
    SkeletonData data;
    SlotData* slotData = addBoneAndSlot(data);
    Skeleton skeleton{&data};
    ClippingAttachment clip{"clip"};
    ClipRig() {
        skeleton.updateWorldTransform();
        clip.setEndSlot(slotData);
    }
};

// Adds half the absolute cross product of each triangle, so the winding of the pieces does not
// matter, while pieces that overlap count twice and show up as too much area. For (0,0), (10,0),
// (10,10) the product is 10 * 10 - 10 * 0 = 100, giving 50. No triangles give 0.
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
    // The notch cuts the triangle (10,0), (5,5), (10,10) out of the square: 10 * 5 / 2 = 25,
    // leaving 75.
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
        ClipRig rig;
        Skeleton& skeleton = rig.skeleton;
        ClippingAttachment& clip = rig.clip;
        for (float value : c.polygon) clip.getVertices().add(value);
        clip.setWorldVerticesLength(c.polygon.size());
        SkeletonClipping clipper;
        clipper.clipStart(*skeleton.getSlots()[0], &clip);
        // This must hold for the polygons without area too: they hide the whole square, whereas a
        // clipper that declined to start would let it through uncut.
        EXPECT_TRUE(clipper.isClipping());
        float square[8] = {0, 0, 10, 0, 10, 10, 0, 10};
        float uvs[8] = {0, 1, 1, 1, 1, 0, 0, 0};
        // Both triangles share the diagonal from corner 0 to corner 2. In the call below, 6 is the
        // number of indices and 2 the floats from one vertex to the next.
        unsigned short triangles[6] = {0, 1, 2, 2, 3, 0};
        clipper.clipTriangles(square, triangles, 6, uvs, 2);
        EXPECT_NEAR(c.area, clippedArea(clipper), 1e-3);
        EXPECT_EQ(clipper.getClippedVertices().size(), clipper.getClippedUVs().size());
        // An index counts vertices, and each vertex takes two floats, hence the doubling.
        for (size_t i = 0; i < clipper.getClippedTriangles().size(); ++i)
            EXPECT_LT(clipper.getClippedTriangles()[i] * 2u, clipper.getClippedVertices().size());
        // UVs follow the positions: u = x / 10, v = 1 - y / 10 on this square.
        for (size_t i = 0; i + 1 < clipper.getClippedVertices().size(); i += 2) {
            // Corners made by the cut need interpolated UVs: at x = 5 on the left half's edge, u
            // has to be 0.5.
            EXPECT_NEAR(clipper.getClippedVertices()[i] / 10, clipper.getClippedUVs()[i], 1e-4);
            EXPECT_NEAR(1 - clipper.getClippedVertices()[i + 1] / 10, clipper.getClippedUVs()[i + 1], 1e-4);
        }
        clipper.clipEnd(*skeleton.getSlots()[0]);
        EXPECT_FALSE(clipper.isClipping());
    }
}

// Shoelace formula: j trails i and starts at the last corner, so the closing edge is included. The
// result is positive for counter-clockwise corners with y up and negative for the other winding;
// (0,0), (10,0), (0,10) gives 100 / 2 = 50.
float signedAreaOf(const std::vector<float>& p) {
    float area = 0;
    for (size_t i = 0, j = p.size() / 2 - 1; i < p.size() / 2; j = i++)
        area += p[j * 2] * p[i * 2 + 1] - p[i * 2] * p[j * 2 + 1];
    return area / 2;
}

// Outlines of many corners: a wavy ring (half its corners reflex), a star and a comb.
std::vector<float> wavyRing(int corners) {
    std::vector<float> p;
    for (int i = 0; i < corners; ++i) {
        // The radius swings between 92 and 108 in 150 waves around the ring; with 4500 corners
        // that is 30 corners to a wave.
        float angle = 6.2831853f * i / corners, radius = 100 + 8 * std::sin(angle * 150);
        p.push_back(radius * std::cos(angle));
        p.push_back(radius * std::sin(angle));
    }
    return p;
}
std::vector<float> star(int points) {
    std::vector<float> p;
    for (int i = 0; i < points * 2; ++i) {
        float angle = 3.14159265f * i / points, radius = i % 2 ? 20 : 100;
        p.push_back(radius * std::cos(angle));
        p.push_back(radius * std::sin(angle));
    }
    return p;
}
std::vector<float> comb(int teeth) {
    // Two bottom corners, then the teeth from right to left, each 4 wide with a top 2 wide at
    // height 50 and a gap down to height 10. With the final corner dropped, n teeth give 4n + 1
    // corners, so 400 teeth give 1601.
    std::vector<float> p = {0, 0, (float)teeth * 4, 0};
    for (int i = teeth - 1; i >= 0; --i) {
        float x = (float)i * 4;
        p.insert(p.end(), {x + 4, 50, x + 2, 50, x + 2, 10, x, 10});
    }
    p.resize(p.size() - 2);  // the last tooth ends at the first corner
    return p;
}

// Every corner but two gives a triangle, all turning the polygon's way, together as large as
// the polygon: they cover it without overlapping.
TEST(SkeletonClipping, LargeOutlinesAreCutIntoTrianglesThatTileThem) {
    struct Outline {
        const char* name;
        std::vector<float> polygon;
    };
    const Outline outlines[] = {{"wavy ring", wavyRing(4500)}, {"star", star(300)}, {"comb", comb(400)},
                                {"comb, other winding", [] {
                                     std::vector<float> p = comb(50), r;
                                     // Steps back by whole corners, keeping x ahead of y;
                                     // reversing single floats would swap the two.
                                     for (size_t i = p.size(); i >= 2; i -= 2) r.insert(r.end(), {p[i - 2], p[i - 1]});
                                     return r;
                                 }()}};
    for (const Outline& outline : outlines) {
        SCOPED_TRACE(outline.name);
        Vector<float> vertices;
        for (float value : outline.polygon) vertices.add(value);
        Triangulator triangulator;
        Vector<int>& triangles = triangulator.triangulate(vertices);
        // Asserted, because the loop below reads the indices in threes. The ring's 4500 corners
        // must give 4498 triangles, or 13494 indices.
        ASSERT_EQ(triangles.size(), (outline.polygon.size() / 2 - 2) * 3);
        float polygonArea = signedAreaOf(outline.polygon), sum = 0;
        for (size_t t = 0; t < triangles.size(); t += 3) {
            std::vector<float> corners;
            for (int k = 0; k < 3; ++k) corners.insert(corners.end(), {vertices[triangles[t + k] * 2], vertices[triangles[t + k] * 2 + 1]});
            float area = signedAreaOf(corners);
            // A product that is not negative means equal signs whichever way the outline winds,
            // and still admits slivers of zero area.
            EXPECT_GE(area * polygonArea, 0) << t / 3;
            sum += area;
        }
        EXPECT_NEAR(sum, polygonArea, std::fabs(polygonArea) * 1e-4);
    }
}

// Outlines that are not simple polygons (a zigzag crossing itself at every corner, corners
// that are not numbers) still come out as at most a triangle per corner but two.
TEST(SkeletonClipping, OutlinesThatAreNotSimpleAreCutAllTheSame) {
    std::vector<float> zigzag;
    for (int i = 0; i < 3000; ++i) zigzag.insert(zigzag.end(), {(float)(i % 2 ? 100 : -100), (float)i});
    std::vector<float> notNumbers = wavyRing(500);
    // The odd step makes the bad values fall on x and y in turn: indices 0, 7, 14 and so on.
    for (size_t i = 0; i < notNumbers.size(); i += 7) notNumbers[i] = NAN;
    for (const std::vector<float>* outline : {&zigzag, &notNumbers}) {
        Vector<float> vertices;
        for (float value : *outline) vertices.add(value);
        Triangulator triangulator;
        EXPECT_LE(triangulator.triangulate(vertices).size(), (outline->size() / 2 - 2) * 3);
    }
}

// A clipping polygon that its bone only moves, turns, scales or mirrors keeps its triangles;
// one whose shape changes is cut again. The clipped area follows either way.
TEST(SkeletonClipping, APolygonIsTriangulatedAgainOnlyWhenItsShapeChanges) {
    ClipRig rig;
    Skeleton& skeleton = rig.skeleton;
    ClippingAttachment& clip = rig.clip;
    // The notched polygon again; its third corner is the notch, so element 4, which the steps
    // overwrite, is the notch's x.
    for (float value : {0.f, 0.f, 10.f, 0.f, 5.f, 5.f, 10.f, 10.f, 0.f, 10.f}) clip.getVertices().add(value);
    clip.setWorldVerticesLength(10);
    SkeletonClipping clipper;
    struct Step {
        const char* name;
        float x, rotation, scaleX, notchX;
        // The running total for the one clipper shared by all steps, not the count for this step.
        size_t triangulations;
    };
    const Step steps[] = {
        {"first", 0, 0, 1, 5, 1},   {"again", 0, 0, 1, 5, 1},        {"moved", 5, 0, 1, 5, 1},
        {"turned", 4, 30, 1, 5, 1}, {"mirrored", 10, 0, -1, 5, 1},   {"scaled", 0, 0, 0.5f, 5, 1},
        {"reshaped", 0, 0, 1, 2, 2}, {"reshaped, kept", 3, 10, 1, 2, 2},
    };
    float square[8] = {0, 0, 10, 0, 10, 10, 0, 10};
    float uvs[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    unsigned short triangles[6] = {0, 1, 2, 2, 3, 0};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Bone& bone = *skeleton.getBones()[0];
        bone.setX(step.x);
        bone.setRotation(step.rotation);
        bone.setScaleX(step.scaleX);
        clip.getVertices()[4] = step.notchX;
        skeleton.updateWorldTransform();
        clipper.clipStart(*skeleton.getSlots()[0], &clip);
        clipper.clipTriangles(square, triangles, 6, uvs, 2);
        // A new clipper has no triangles to reuse, so its area is the reference: triangles wrongly
        // kept after a reshape would make the two differ.
        SkeletonClipping fresh;
        fresh.clipStart(*skeleton.getSlots()[0], &clip);
        fresh.clipTriangles(square, triangles, 6, uvs, 2);
        EXPECT_NEAR(clippedArea(fresh), clippedArea(clipper), 1e-3);
        EXPECT_EQ(step.triangulations, clipper.getTriangulationCount());
        clipper.clipEnd();
    }
}

}  // namespace
