#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/BoundingBoxAttachment.h"
#include "spine/runtime/Color.h"
#include "spine/runtime/JitterVertexEffect.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/Polygon.h"
#include "spine/runtime/PowInterpolation.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/RotateTimeline.h"
#include "spine/runtime/ScaleTimeline.h"
#include "spine/runtime/PowOutInterpolation.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonBounds.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/SkeletonJson.h"
#include "spine/runtime/Skin.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/SwirlVertexEffect.h"
#include "spine/runtime/TranslateTimeline.h"
#include "tools/spine/SkeletonFiles.h"

namespace {

using namespace spine;

TEST(RuntimePieces, InterpolationsMatchWorkedValues) {
    PowInterpolation pow2(2);
    PowOutInterpolation powOut2(2);
    PowInterpolation pow3(3);
    struct Case {
        Interpolation& curve;
        float in, out;
    } cases[] = {
        {pow2, 0, 0},     {pow2, 0.25f, 0.125f}, {pow2, 0.5f, 0.5f}, {pow2, 0.75f, 0.875f}, {pow2, 1, 1},
        {pow3, 0.25f, 0.0625f}, {pow3, 0.75f, 0.9375f},
        {powOut2, 0, 0},  {powOut2, 0.5f, 0.75f}, {powOut2, 1, 1},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.out, c.curve.apply(c.in), 1e-6) << c.in;
    EXPECT_NEAR(15, pow2.interpolate(10, 20, 0.5f), 1e-6);
}

// The world transform's sine and cosine in degrees: every quadrant and both signs near and
// far from zero, quarter turns as long as the editor's runtime makes them (its radians are
// degrees times 3.1415927 / 180, so its cosine of 90 degrees is a residue below zero), and the
// library's values for angles past its bound.
TEST(RuntimePieces, SineAndCosineInDegrees) {
    const float angles[] = {0, 1e-3f, 12.5f, 44.99f, 45, 45.01f, 89.9f, 90, 134, 180, 225.5f, 270, 315, 359.99f,
                            360, 721.25f, 9999.9f, 123456.7f, 2e6f, -1e-3f, -30, -90, -135.25f, -180, -300.5f, -5e5f};
    for (float degrees : angles) {
        float s, c;
        spine::MathUtil::sinCosDeg(degrees, s, c);
        // Past the bound the library's single-precision radians set the error.
        bool near = std::fabs(degrees) < 1e6f;
        double radians = (double)degrees * (near ? 3.1415927 : 3.14159265358979323846) / 180;
        double tolerance = near ? 1e-7 : 1e-1;
        EXPECT_NEAR(s, std::sin(radians), tolerance) << degrees;
        EXPECT_NEAR(c, std::cos(radians), tolerance) << degrees;
    }
    const float r = spine::MathUtil::QuarterTurnResidue;
    const float quarters[][3] = {{90, 1, -r}, {180, -2 * r, -1}, {270, -1, 3 * r}, {-90, -1, -r}, {450, 1, -5 * r}};
    for (const auto& quarter : quarters) {
        float s, c;
        spine::MathUtil::sinCosDeg(quarter[0], s, c);
        EXPECT_EQ(s, quarter[1]) << quarter[0];
        EXPECT_EQ(c, quarter[2]) << quarter[0];
    }
    float s, c;
    spine::MathUtil::sinCosDeg(NAN, s, c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}

// Rounding without the library's call gives what the library gives: halves both ways, the
// doubles either side of a half, whole numbers, values past 2^52 and past the integers'
// range, and values not finite.
TEST(RuntimePieces, RoundingHalfAwayMatchesTheLibrary) {
    const double values[] = {0, -0.0, 0.5, -0.5, 1.5, -2.5, std::nextafter(0.5, 0.0), std::nextafter(-0.5, 0.0),
                             2.4999999999999996, -1.0000000000000002, 7, -360, 4503599627370495.5, 4503599627370497.0,
                             1e19, -1e300, INFINITY, -INFINITY};
    for (double value : values) EXPECT_EQ(spine::MathUtil::roundHalfAway(value), std::round(value)) << value;
    EXPECT_TRUE(std::isnan(spine::MathUtil::roundHalfAway(NAN)));
}

// Four angles at once give, to the bit, what each gives alone: angles in every quadrant and
// of both signs, quarter turns, a sweep in small steps, and lanes past the bound or not
// finite next to ordinary ones.
TEST(RuntimePieces, FourSinesAndCosinesAtOnceMatchOneAtATime) {
    std::vector<float> angles = {0,  -0.0f, 1e-3f, 45, 90,   134,  180,  225.5f, 270, 315,  359.99f, 360,   -90,
                                 -1e-3f, 2e6f, 12.5f, NAN, -180, -5e5f, 999999.9f, -1e6f, INFINITY, 721.25f, -300.5f};
    for (float degrees = -1000; degrees < 1000; degrees += 0.37f) angles.push_back(degrees);
    while (angles.size() % 4) angles.push_back(1);
    for (size_t i = 0; i < angles.size(); i += 4) {
        float sines[4], cosines[4];
        spine::MathUtil::sinCosDeg4(&angles[i], sines, cosines);
        for (int lane = 0; lane < 4; ++lane) {
            float s, c;
            spine::MathUtil::sinCosDeg(angles[i + lane], s, c);
            float got[2] = {sines[lane], cosines[lane]}, want[2] = {s, c};
            EXPECT_EQ(0, std::memcmp(got, want, sizeof got)) << angles[i + lane];
        }
    }
}

// Position keys are applied without a test of the curve only while every curve is known to
// be linear: a curve set, or the curves handed out to write, take them back to the test.
TEST(RuntimePieces, PositionKeysAreLinearOnlyWhileEveryCurveIs) {
    spine::TranslateTimeline timeline(3);
    EXPECT_EQ(spine::Timeline::Direct_TranslateLinear, timeline.getDirectKind());
    timeline.setCurve(1, 0.25f, 0, 0.75f, 1);
    EXPECT_EQ(spine::Timeline::Direct_Translate, timeline.getDirectKind());
    timeline.setStepped(0);
    timeline.setLinear(1);
    EXPECT_EQ(spine::Timeline::Direct_Translate, timeline.getDirectKind());
    timeline.setLinear(0);
    EXPECT_EQ(spine::Timeline::Direct_TranslateLinear, timeline.getDirectKind());
    timeline.getCurves();
    EXPECT_EQ(spine::Timeline::Direct_Translate, timeline.getDirectKind());
    timeline.setLinear(0);
    EXPECT_EQ(spine::Timeline::Direct_Translate, timeline.getDirectKind());
    // Classes sharing the layout keep their own way of being applied.
    spine::ScaleTimeline scale(2);
    EXPECT_EQ(spine::Timeline::Direct_None, scale.getDirectKind());
}

// Looping track times wrap exactly as the library's remainder does: the table's edges of
// whole turns, times a frame step apart over a long run, durations that are no binary
// fraction, and the arguments left to the library.
TEST(RuntimePieces, LoopRemainderIsTheLibrarysRemainder) {
    const double durations[] = {1, 0.1, 1.0 / 3, 2.5, 0.016666666666666666, 1e-9, 3e7};
    const double edges[][2] = {{0, 1},    {-0.0, 1},  {1, 1},    {2, 1},        {3, 0.1},      {0.3, 0.1},
                               {7.5, 2.5}, {-3, 2},    {3, -2},   {5, 0},        {INFINITY, 1}, {NAN, 1},
                               {1, NAN},   {1e300, 3}, {1e16, 3}, {1, INFINITY}, {4503599627370495.0, 1}};
    for (const auto& edge : edges) {
        double expected = std::fmod(edge[0], edge[1]), actual = spine::MathUtil::loopRemainder(edge[0], edge[1]);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(actual)) << edge[0] << " " << edge[1];
        } else {
            EXPECT_EQ(expected, actual) << edge[0] << " " << edge[1];
            EXPECT_EQ(std::signbit(expected), std::signbit(actual)) << edge[0] << " " << edge[1];
        }
    }
    for (double duration : durations) {
        double time = 0;
        for (int frame = 0; frame < 20000; ++frame) {
            time += (double)(1.0f / 60) * (frame % 7 == 0 ? 1.5 : 1);
            ASSERT_EQ(std::fmod(time, duration), spine::MathUtil::loopRemainder(time, duration)) << time << " " << duration;
            double turns = duration * frame;
            ASSERT_EQ(std::fmod(turns, duration), spine::MathUtil::loopRemainder(turns, duration)) << turns << " " << duration;
        }
    }
}

// Angles wrap into [-180, 180): within the formula's turns as it always gave them, and past
// them (a key of any value a file holds) by the exact remainder; non-finite ones give NaN.
TEST(RuntimePieces, WrappedDegreesForEveryMagnitude) {
    const float cases[][2] = {{0, 0},           {179.5f, 179.5f}, {-179.5f, -179.5f}, {180, -180},     {-180, -180},
                              {190, -170},      {-190, 170},      {540, -180},        {725, 5},        {-725, -5},
                              {5898000, 120},   {5898240, 0},     {6e6f, -120},       {-6e6f, 120},    {1e7f, -80},
                              {2e9f, -160},     {1e10f, -80},     {-1e10f, 80},       {1e30f, 120},    {-1e30f, -120},
                              {3.4e38f, -136}};
    for (const auto& c : cases) EXPECT_EQ(c[1], MathUtil::wrapDegrees(c[0])) << c[0];
    const float notFinite[] = {INFINITY, -INFINITY, NAN};
    for (float degrees : notFinite) EXPECT_TRUE(std::isnan(MathUtil::wrapDegrees(degrees))) << degrees;
}

// A path constraint with no bones has nothing to place: posing leaves the skeleton as set
// up in every rotate and spacing mode.
TEST(RuntimePieces, APathConstraintWithoutBonesPlacesNothing) {
    const char* modes[][2] = {{"tangent", "length"}, {"tangent", "percent"}, {"chain", "fixed"}, {"chainScale", "percent"}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(std::string(mode[0]) + " " + mode[1]);
        std::string text = std::string("{\"bones\":[{\"name\":\"r\",\"x\":3}],\"slots\":[{\"name\":\"s\",\"bone\":\"r\","
                                       "\"attachment\":\"p\"}],\"path\":[{\"name\":\"c\",\"target\":\"s\",\"rotateMode\":\"") +
                           mode[0] + "\",\"spacingMode\":\"" + mode[1] +
                           "\"}],\"skins\":[{\"name\":\"default\",\"attachments\":{\"s\":{\"p\":{\"type\":\"path\"}}}}]}";
        SkeletonJson json((Atlas*)nullptr);
        SkeletonData* data = json.readSkeletonData(text.c_str());
        ASSERT_NE(nullptr, data) << json.getError().buffer();
        {
            Skeleton skeleton(data);
            skeleton.updateWorldTransform();
            Bone* root = skeleton.getRootBone();
            EXPECT_EQ(3, root->getWorldX());
            EXPECT_EQ(0, root->getWorldY());
            EXPECT_EQ(1, root->getA());
            EXPECT_EQ(0, root->getC());
        }
        delete data;
    }
}

// A timeline of a bone whose keys were never set poses nothing, whatever the blend.
TEST(RuntimePieces, BoneTimelinesWithoutKeysLeaveTheirBoneAsItIs) {
    SkeletonData data;
    data.getBones().add(new BoneData(0, "root"));
    Skeleton skeleton(&data);
    Bone& bone = *skeleton.getRootBone();
    RotateTimeline rotate(0);
    TranslateTimeline translate(0);
    Timeline* const timelines[] = {&rotate, &translate};
    for (Timeline* timeline : timelines) {
        for (MixBlend blend : {MixBlend_Setup, MixBlend_First, MixBlend_Replace, MixBlend_Add}) {
            bone.setRotation(30);
            bone.setX(4);
            bone.setY(5);
            timeline->apply(skeleton, 0, 0.5f, nullptr, 1, blend, MixDirection_In);
            EXPECT_EQ(30, bone.getRotation()) << timeline->getPropertyId() << " blend " << blend;
            EXPECT_EQ(4, bone.getX()) << timeline->getPropertyId() << " blend " << blend;
            EXPECT_EQ(5, bone.getY()) << timeline->getPropertyId() << " blend " << blend;
        }
    }
}

TEST(RuntimePieces, SwirlTurnsByTheInterpolatedAngleAroundTheCentre) {
    SkeletonData data;
    data.getBones().add(new BoneData(0, "root"));
    Skeleton skeleton(&data);
    skeleton.setPosition(100, 50);
    PowInterpolation linearish(1);
    SwirlVertexEffect swirl(10, linearish);
    swirl.setCenterX(5);
    swirl.setCenterY(-5);
    swirl.setAngle(90);
    EXPECT_NEAR(3.14159265f / 2, swirl.getAngle(), 1e-6);
    swirl.begin(skeleton);
    EXPECT_FLOAT_EQ(105, swirl.getWorldX());
    EXPECT_FLOAT_EQ(45, swirl.getWorldY());
    Color light, dark;
    float u = 0, v = 0;
    // Halfway out: half the angle (45 degrees) with pow 1.
    float x = 110, y = 45;
    swirl.transform(x, y, u, v, light, dark);
    EXPECT_NEAR(105 + 5 * std::cos(3.14159265 / 4), x, 1e-4);
    EXPECT_NEAR(45 + 5 * std::sin(3.14159265 / 4), y, 1e-4);
    // Beyond the radius nothing moves.
    x = 120;
    y = 45;
    swirl.transform(x, y, u, v, light, dark);
    EXPECT_FLOAT_EQ(120, x);
    EXPECT_FLOAT_EQ(45, y);
}

TEST(RuntimePieces, JitterStaysWithinItsAmounts) {
    JitterVertexEffect jitter(3, 0.5f);
    Color light, dark;
    float u = 0, v = 0;
    float minX = 0, maxX = 0;
    for (int i = 0; i < 2000; ++i) {
        float x = 10, y = 20;
        jitter.transform(x, y, u, v, light, dark);
        EXPECT_LE(std::fabs(x - 10), 3.0f);
        EXPECT_LE(std::fabs(y - 20), 0.5f);
        minX = std::min(minX, x - 10);
        maxX = std::max(maxX, x - 10);
    }
    EXPECT_LT(minX, -1);
    EXPECT_GT(maxX, 1);
}

// Corners in the order world vertices come out: bottom-left, upper-left, upper-right,
// bottom-right; v grows downwards in the page.
TEST(RuntimePieces, RegionUVsFollowTheCornersForEachTurn) {
    struct Case {
        int degrees;
        float uvs[8];
    } cases[] = {
        {0, {0.1f, 0.6f, 0.1f, 0.2f, 0.5f, 0.2f, 0.5f, 0.6f}},
        {90, {0.5f, 0.6f, 0.1f, 0.6f, 0.1f, 0.2f, 0.5f, 0.2f}},
        {180, {0.5f, 0.2f, 0.5f, 0.6f, 0.1f, 0.6f, 0.1f, 0.2f}},
        {270, {0.1f, 0.2f, 0.5f, 0.2f, 0.5f, 0.6f, 0.1f, 0.6f}},
    };
    for (const Case& c : cases) {
        RegionAttachment region("r");
        region.setUVs(0.1f, 0.2f, 0.5f, 0.6f, c.degrees);
        for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(c.uvs[i], region.getUVs()[i]) << c.degrees << " " << i;
    }
}

TEST(RuntimePieces, MeshUVsMapIntoTheRegionForEachTurn) {
    struct Case {
        int degrees;
        float u, v;  // of the image point (0.25, 0.5)
    } cases[] = {{0, 0.2f, 0.4f}, {90, 0.3f, 0.5f}, {180, 0.4f, 0.4f}, {270, 0.3f, 0.3f}};
    for (const Case& c : cases) {
        MeshAttachment mesh("m");
        mesh.setRegionU(0.1f);
        mesh.setRegionV(0.2f);
        mesh.setRegionU2(0.5f);
        mesh.setRegionV2(0.6f);
        mesh.setRegionDegrees(c.degrees);
        mesh.getRegionUVs().add(0.25f);
        mesh.getRegionUVs().add(0.5f);
        mesh.updateUVs();
        EXPECT_NEAR(c.u, mesh.getUVs()[0], 1e-6) << c.degrees;
        EXPECT_NEAR(c.v, mesh.getUVs()[1], 1e-6) << c.degrees;
    }
}

class ShowcaseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(files.load("fixtures/showcase.json", "fixtures/showcase.atlas")) << files.error(); }
    kite::spinetool::SkeletonFiles files;
};

TEST_F(ShowcaseTest, SettingAnAttachmentRestartsItsTimeAndDropsTheDeform) {
    Skeleton skeleton(files.data());
    Slot* slot = skeleton.findSlot("skin-mesh");
    ASSERT_NE(nullptr, slot);
    skeleton.update(2);
    slot->getDeform().add(1);
    EXPECT_FLOAT_EQ(2, slot->getAttachmentTime());
    Attachment* other = skeleton.getAttachment(skeleton.findSlotIndex("body"), "body");
    slot->setAttachment(other);
    EXPECT_FLOAT_EQ(0, slot->getAttachmentTime());
    EXPECT_EQ(0u, slot->getDeform().size());
    // Linked meshes deforming as their parent keep the deform when swapped.
    Slot* linked = skeleton.findSlot("linked");
    linked->setAttachment(skeleton.getAttachment(linked->getData().getIndex(), "base-mesh"));
    linked->getDeform().add(1);
    linked->setAttachment(skeleton.getAttachment(linked->getData().getIndex(), "linked-deformed"));
    EXPECT_EQ(1u, linked->getDeform().size());
}

TEST_F(ShowcaseTest, SkinsSwapOnlyAttachmentsTheOldSkinShowed) {
    Skeleton skeleton(files.data());
    Slot* gem = skeleton.findSlot("gem");
    Attachment* defaultGem = gem->getAttachment();
    ASSERT_NE(nullptr, defaultGem);
    skeleton.setSkin("caped");
    // No skin before: the caped skin's attachment for the set-up name replaces the default one.
    EXPECT_NE(defaultGem, gem->getAttachment());
    Attachment* capedGem = gem->getAttachment();
    skeleton.setSkin("plain");
    EXPECT_NE(capedGem, gem->getAttachment());
    EXPECT_EQ(files.data()->findSkin("plain")->getAttachment(gem->getData().getIndex(), "gem"), gem->getAttachment());
    // Lookups fall back to the default skin.
    EXPECT_NE(nullptr, skeleton.getAttachment("body", "body"));
    EXPECT_EQ(nullptr, skeleton.getAttachment("body", "nothing"));
    // Skin-required bones are active only under a skin that has them.
    EXPECT_FALSE(skeleton.findBone("cape")->isActive());
    skeleton.setSkin("caped");
    EXPECT_TRUE(skeleton.findBone("cape")->isActive());
}

TEST_F(ShowcaseTest, CopyingASkinMakesLinkedMeshesOfItsMeshes) {
    Skin copy("copy");
    Skin* source = files.data()->getDefaultSkin();
    copy.copySkin(source);
    int slot = files.data()->findSlotIndex("skin-mesh");
    MeshAttachment* original = dynamic_cast<MeshAttachment*>(source->getAttachment(slot, "skin-mesh"));
    MeshAttachment* copied = dynamic_cast<MeshAttachment*>(copy.getAttachment(slot, "skin-mesh"));
    ASSERT_NE(nullptr, copied);
    EXPECT_NE(original, copied);
    EXPECT_EQ(original, copied->getParentMesh());
    EXPECT_EQ(original->getTriangles().size(), copied->getTriangles().size());
    int region = files.data()->findSlotIndex("body");
    EXPECT_NE(source->getAttachment(region, "body"), copy.getAttachment(region, "body"));
}

TEST_F(ShowcaseTest, BoundsBoxAndHitTests) {
    Skeleton skeleton(files.data());
    skeleton.updateWorldTransform();
    SkeletonBounds bounds;
    bounds.update(skeleton, true);
    ASSERT_EQ(1u, bounds.getPolygons().size());
    float midX = (bounds.getMinX() + bounds.getMaxX()) / 2, midY = (bounds.getMinY() + bounds.getMaxY()) / 2;
    EXPECT_TRUE(bounds.aabbContainsPoint(midX, midY));
    EXPECT_FALSE(bounds.aabbContainsPoint(bounds.getMaxX() + 1, midY));
    EXPECT_NE(nullptr, bounds.containsPoint(midX, midY));
    EXPECT_EQ(nullptr, bounds.containsPoint(bounds.getMaxX() + 1, midY));
    EXPECT_TRUE(bounds.aabbIntersectsSegment(bounds.getMinX() - 5, midY, bounds.getMaxX() + 5, midY + 1));
    EXPECT_NE(nullptr, bounds.intersectsSegment(bounds.getMinX() - 5, midY, bounds.getMaxX() + 5, midY + 1));
    EXPECT_EQ(nullptr, bounds.intersectsSegment(bounds.getMinX() - 5, bounds.getMaxY() + 3, bounds.getMaxX() + 5,
                                                bounds.getMaxY() + 4));
    EXPECT_TRUE(bounds.aabbIntersectsSkeleton(bounds));
}

}  // namespace
