/*
 * Checks the runtime's geometry from the bottom up: angles and matrices first, then single
 * bounding shapes, then hit tests on a built armature. The shape tests work in a shape's own
 * coordinates with hand-set sizes, while the last test loads a fixture and has to advance it
 * before asking anything. Segment tests share one convention throughout: a positive result means
 * the outline was crossed, 0 that it was missed, and -1 that the segment lies wholly inside.
 */
#include <gtest/gtest.h>

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/geom/Matrix.h"
#include "dragonbones/runtime/geom/Point.h"
#include "dragonbones/runtime/geom/Transform.h"
#include "dragonbones/runtime/model/EllipseBoundingBoxData.h"
#include "dragonbones/runtime/model/PolygonBoundingBoxData.h"
#include "dragonbones/runtime/model/RectangleBoundingBoxData.h"
#include "tests/dragonbones/runtime/FixturePaths.h"
#include "tools/dragonbones/HeadlessFactory.h"
#include "tools/dragonbones/PoseWriter.h"

namespace dragonBones {
namespace {

// The result lies above -PI and up to PI inclusive, which is why -PI comes back as PI. Three
// quarters of a turn becomes minus a quarter, and 7 loses one full turn to give about 0.717.
TEST(GeometryTest, NormalizeRadianInSinglePrecision) {
    const struct {
        float angle;
        float expected;
    } cases[] = {{0.0f, 0.0f}, {Transform::PI, Transform::PI}, {-Transform::PI, Transform::PI},
                 {3.0f * Transform::PI / 2.0f, -Transform::PI / 2.0f}, {7.0f, 7.0f - Transform::PI_D}};
    for (const auto& entry : cases) {
        EXPECT_FLOAT_EQ(Transform::normalizeRadian(entry.angle), entry.expected) << entry.angle;
    }
}

// Matrices are compared rather than transforms, because different rotations and scales can give
// the same matrix: a negative scale, as in the second sample, can come back as a turn with other
// signs.
TEST(GeometryTest, TransformAndMatrixRoundTrip) {
    const Transform samples[] = {{10, -5, 0.3f, 1.1f, 2.0f, 0.5f}, {0, 0, 0, -2.5f, -1.0f, 1.5f}};
    for (const Transform& sample : samples) {
        Matrix matrix, again;
        sample.toMatrix(matrix);
        Transform decomposed;
        decomposed.fromMatrix(matrix);
        decomposed.toMatrix(again);
        EXPECT_NEAR(again.a, matrix.a, 1e-5f);
        EXPECT_NEAR(again.b, matrix.b, 1e-5f);
        EXPECT_NEAR(again.c, matrix.c, 1e-5f);
        EXPECT_NEAR(again.d, matrix.d, 1e-5f);
        EXPECT_NEAR(again.tx, matrix.tx, 1e-5f);
    }
}

TEST(GeometryTest, ShapesContainPointsAndCountCrossings) {
    RectangleBoundingBoxData* rectangle = BaseObject::borrowObject<RectangleBoundingBoxData>();
    rectangle->width = 40;
    rectangle->height = 20;
    EllipseBoundingBoxData* ellipse = BaseObject::borrowObject<EllipseBoundingBoxData>();
    ellipse->width = 40;
    ellipse->height = 20;
    PolygonBoundingBoxData* triangle = BaseObject::borrowObject<PolygonBoundingBoxData>();
    // The corners are (-20, -10), (20, -10) and (0, 10), and the fields below give the box around
    // them, the same 40 by 20 area about the origin that the other two shapes fill.
    triangle->vertices = {-20, -10, 20, -10, 0, 10};
    triangle->x = -20;
    triangle->y = -10;
    triangle->width = 40;
    triangle->height = 20;
    BoundingBoxData* shapes[] = {rectangle, ellipse, triangle};
    for (BoundingBoxData* shape : shapes) {
        SCOPED_TRACE(shape->getType());
        EXPECT_TRUE(shape->containsPoint(0, 0));
        EXPECT_FALSE(shape->containsPoint(30, 0));
        Point a, b, normals;
        // Crossing from left to right, a is where the segment enters and b where it leaves. On the
        // triangle at y = 0 these are x = -10 and x = 10.
        EXPECT_EQ(shape->intersectsSegment(-50, 0, 50, 0, &a, &b, &normals), 2);
        EXPECT_LT(a.x, 0.0f);
        EXPECT_GT(b.x, 0.0f);
        // Starts at the centre, so the outline is met only on the way out.
        EXPECT_EQ(shape->intersectsSegment(0, 0, 50, 0, &a, &b, &normals), 1);
        EXPECT_EQ(shape->intersectsSegment(-50, 40, 50, 40), 0);
    }
    // The shapes were borrowed from the pool. The checks above are EXPECTs, which do not end the
    // test, so this line is reached even when one fails.
    for (BoundingBoxData* shape : shapes) shape->returnToPool();
}

// The rectangle (-5, -5) to (5, 5): a segment that crosses the outline gives a code of
// its crossings, one that stays beside it 0, and one whose ends both lie inside -1.
TEST(GeometryTest, RectangleSegmentTestTellsASegmentWhollyInside) {
    // A point on the edge does not count as inside: (-5, 0) to (1, 0) gives a crossing, not -1. A
    // segment of no length inside the rectangle still gives -1.
    const struct {
        const char* name;
        float xA, yA, xB, yB;
        int code;  // 1 stands for any code of crossings
    } cases[] = {
        {"across", -9, 0, 9, 0, 1},
        {"beside", 10, 10, 20, 10, 0},
        {"both ends inside", -1, 0, 1, 2, -1},
        {"a point inside", 0, 0, 0, 0, -1},
        {"an end on the edge", -5, 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        // A marker value away from any expected crossing, so that a write to the point shows when
        // there is nothing to report.
        Point a{7, 7};
        const int code =
            RectangleBoundingBoxData::rectangleIntersectsSegment(c.xA, c.yA, c.xB, c.yB, -5, -5, 5, 5, &a);
        EXPECT_EQ(code > 0 ? 1 : code, c.code) << c.name;
        if (code <= 0) EXPECT_EQ(a.x, 7.0f) << c.name << ": no crossing, no point written";
    }
}

TEST(GeometryTest, ArmatureHitTestsUseSlotTransforms) {
    HeadlessFactory factory;
    ASSERT_TRUE(factory.loadDragonBonesFile(fixturePath("fixtures/generated_ske.json"), "data"));
    Armature* armature = factory.buildArmature("gen", "data");
    ASSERT_NE(armature, nullptr);
    PoseWriter::dropPendingActions(*armature);
    // Poses the armature without moving time, so that the slots have their transforms before the
    // hit tests read them.
    armature->advanceTime(0.0f);
    // The polygon box on the root bone covers the origin but not (100, 100).
    Slot* polygon = armature->getSlot("box_polygon");
    EXPECT_TRUE(polygon->containsPoint(0, 0));
    EXPECT_FALSE(polygon->containsPoint(100, 100));
    EXPECT_NE(armature->containsPoint(0, 0), nullptr);
    Point a;
    // Ends at x = -100, short of every box, so no slot is returned.
    EXPECT_EQ(armature->intersectsSegment(-200, 0, -100, 0, &a), nullptr);
    // Comes in from the left and ends at x = 0 inside a box, so the crossing written to a has a
    // negative x.
    EXPECT_NE(armature->intersectsSegment(-200, 5, 0, 5, &a), nullptr);
    EXPECT_LT(a.x, 0.0f);
    // Wholly inside every box, the segment crosses no outline: no slot is hit.
    EXPECT_EQ(armature->getSlot("box_rect")->intersectsSegment(-1, 0, 1, 0), -1);
    // The slot's -1 is not zero, so the armature must ask for a positive result and not merely a
    // nonzero one.
    EXPECT_EQ(armature->intersectsSegment(-1, 0, 1, 0, &a), nullptr);
    armature->returnToPool();
}

}  // namespace
}  // namespace dragonBones
