/*
 * Checks the matrix, vector, quaternion, colour and interpolation code, mostly against values
 * worked out by hand. Matrix products are compared with a plain reference product, because
 * multiply has a shortcut for planar matrices that must give the same result. Small builders make
 * the rotations and transforms that several tests share. Results that go through rounding are
 * compared within a tolerance, and those that only move or keep values are compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/math/Color4B.h"
#include "foundation/math/Color4F.h"
#include "foundation/math/Mat4.h"
#include "foundation/math/MathUtil.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vec3.h"

namespace {

using kite::Mat4;
using kite::Quaternion;
using kite::Vec3;

void expectMatrixNear(const Mat4& actual, const Mat4& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

void expectVecNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A rotation quaternion holds the sine and cosine of half the angle: for 90 degrees, z and w are
// both about 0.7071.
Quaternion aboutZ(float degrees) {
    float half = degrees * kite::MATH_DEG_TO_RAD * 0.5f;
    return Quaternion(0, 0, std::sin(half), std::cos(half));
}

// A general transform with a different scale on each axis and a tilted rotation axis, so that
// mixed-up rows, columns or axes show. The quaternion is (1, 2, 3, 4) divided by its length, so it
// is a unit one. Each call multiplies on the right: a point is scaled first, then rotated, then
// moved.
Mat4 sampleTransform() {
    Mat4 m;
    m.translate(1, -2, 3);
    m.rotate(Quaternion(0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f));
    m.scale(2, 3, 0.5f);
    return m;
}

TEST(Mat4, DefaultIsIdentityAndElementsAreColumnMajor) {
    Mat4 m;
    EXPECT_EQ(m, Mat4::IDENTITY);
    // The translation lands in the fourth column, elements 12 to 14.
    m.translate(4, 5, 6);
    EXPECT_EQ(m.m[12], 4);
    EXPECT_EQ(m.m[13], 5);
    EXPECT_EQ(m.m[14], 6);
}

TEST(Mat4, MultiplyAppliesTheRightOperandFirst) {
    Mat4 translation, scale, product;
    Mat4::createTranslation(Vec3(10, 0, 0), &translation);
    Mat4::createScale(2, 2, 2, &scale);
    // The point (1, 1, 1) is scaled to (2, 2, 2) and then moved to (12, 2, 2). The other order
    // would give x = 22.
    Mat4::multiply(translation, scale, &product);
    Vec3 point;
    Vec3::transformMat4(Vec3(1, 1, 1), product, &point);
    expectVecNear(point, Vec3(12, 2, 2));
    // The destination may be an operand.
    Mat4::multiply(translation, scale, &translation);
    EXPECT_EQ(translation, product);
}

// The textbook product, each element summed in double.
Mat4 referenceProduct(const Mat4& a, const Mat4& b) {
    Mat4 out;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            // Row of a times column of b. Element (row, column) is stored at column * 4 + row.
            for (int k = 0; k < 4; ++k) sum += double(a.m[k * 4 + row]) * b.m[column * 4 + k];
            out.m[column * 4 + row] = static_cast<float>(sum);
        }
    }
    return out;
}

// Changes only elements 0, 1, 4 and 5 (turn and scale) and 12 and 13 (the move); the other ten
// keep their identity values.
Mat4 planar(float x, float y, float degrees, float scaleX, float scaleY) {
    Mat4 m;
    m.translate(x, y, 0);
    m.rotate(aboutZ(degrees));
    m.scale(scaleX, scaleY, 1);
    return m;
}

TEST(Mat4, ProductsOfPlanarAndSpatialMatricesAgreeWithTheTextbookProduct) {
    Mat4 lifted = planar(3, 4, 10, 1, 1);
    lifted.m[14] = 7;  // a z offset: no longer planar
    Mat4 perspective;
    Mat4::createPerspective(60, 1.5f, 1, 100, &perspective);
    const struct {
        const char* name;
        Mat4 left, right;
    } cases[] = {
        {"planar by planar", planar(375, 667, 30, 1, 1), planar(-12.5f, 8, 217, 0.75f, 1.4f)},
        {"mirrored planar", planar(1, 2, 0, -1, 1), planar(0.5f, -3, 45, 2, -0.5f)},
        {"planar by lifted", planar(10, 20, 90, 2, 2), lifted},
        {"lifted by planar", lifted, planar(10, 20, 90, 2, 2)},
        {"perspective by planar", perspective, planar(5, 6, 33, 1, 1)},
        {"spatial by spatial", sampleTransform(), sampleTransform()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mat4 product;
        Mat4::multiply(c.left, c.right, &product);
        // The tolerance is wider than the default because the offsets reach hundreds: near 667
        // neighbouring floats are already about 6e-5 apart.
        expectMatrixNear(product, referenceProduct(c.left, c.right), 1e-3f);
    }
}

// Every element that makes a matrix planar, spoilt one at a time on either side of the
// product: the planar shortcut must not be taken, whichever element it is.
TEST(Mat4, AProductWithOneNonPlanarElementAgreesWithTheTextbookProduct) {
    // The ten elements with a fixed value in a planar matrix. The six left out, 0, 1, 4, 5, 12 and
    // 13, may hold any value.
    const int fixedElements[] = {2, 3, 6, 7, 8, 9, 10, 11, 14, 15};
    for (int element : fixedElements) {
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE("element " + std::to_string(element) + (side == 0 ? " of the left" : " of the right"));
            Mat4 left = planar(3, 4, 30, 1.5f, 0.5f), right = planar(-7, 2, 110, 0.75f, 2);
            (side == 0 ? left : right).m[element] += 0.5f;
            Mat4 product;
            Mat4::multiply(left, right, &product);
            expectMatrixNear(product, referenceProduct(left, right), 1e-4f);
        }
    }
}

// Half of 180 degrees is 90, where the tangent has no finite value to scale by. The output starts
// as a general transform, so any write to it would show.
TEST(Mat4, PerspectiveWithAHalfTurnFieldOfViewLeavesTheOutputAlone) {
    Mat4 out = sampleTransform();
    Mat4 before = out;
    Mat4::createPerspective(180, 1.5f, 1, 100, &out);
    EXPECT_EQ(out, before);
}

TEST(Mat4, PerspectiveMapsTheNearAndFarPlanes) {
    Mat4 projection;
    Mat4::createPerspective(60, 1.5f, 1, 100, &projection);
    // The field of view is vertical: m[5] is 1 / tan(30 degrees), about 1.732, and m[0] is that
    // divided by the aspect ratio, about 1.155.
    EXPECT_NEAR(projection.m[5], 1.0f / std::tan(30 * kite::MATH_DEG_TO_RAD), 1e-5f);
    EXPECT_NEAR(projection.m[0], projection.m[5] / 1.5f, 1e-5f);
    Vec3 nearPoint, farPoint;
    Vec3::transformMat4(Vec3(0, 0, -1), projection, &nearPoint);
    // The view looks along negative z. The far point comes out of the matrix with z and w both
    // near 100, so the result is 1 only after the division by w.
    Vec3::transformMat4(Vec3(0, 0, -100), projection, &farPoint);
    EXPECT_NEAR(nearPoint.z, -1, 1e-4f);
    EXPECT_NEAR(farPoint.z, 1, 1e-4f);
}

TEST(Mat4, OrthographicMapsTheBoxToTheUnitCube) {
    Mat4 projection;
    // The box runs from 0 to 960 and from 0 to 640, so its far corner maps to 1 and the origin to
    // -1. A z of 0 lies midway between -1 and 1 and stays 0.
    Mat4::createOrthographicOffCenter(0, 960, 0, 640, -1, 1, &projection);
    Vec3 corner;
    Vec3::transformMat4(Vec3(960, 640, 0), projection, &corner);
    expectVecNear(corner, Vec3(1, 1, 0));
    Vec3::transformMat4(Vec3(0, 0, 0), projection, &corner);
    expectVecNear(corner, Vec3(-1, -1, 0));
}

TEST(Mat4, InverseOfTheZeroMatrixFailsAndKeepsIt) {
    Mat4 zero = Mat4::ZERO;
    // A zero determinant has no inverse. The call reports that and leaves the matrix as it was,
    // and getInversed returns an unchanged copy.
    EXPECT_FALSE(zero.inverse());
    EXPECT_EQ(zero, Mat4::ZERO);
    EXPECT_EQ(Mat4::ZERO.getInversed(), Mat4::ZERO);
}

TEST(Mat4, InverseOfAScaleByTwoIsAScaleByAHalf) {
    Mat4 scale, half;
    Mat4::createScale(2, 2, 2, &scale);
    Mat4::createScale(0.5f, 0.5f, 0.5f, &half);
    ASSERT_TRUE(scale.inverse());
    expectMatrixNear(scale, half);
}

TEST(Mat4, AMatrixTimesItsInverseIsTheIdentity) {
    Mat4 m = sampleTransform();
    expectMatrixNear(m * m.getInversed(), Mat4::IDENTITY);
}

TEST(Mat4, TransposeSwapsRowsAndColumns) {
    Mat4 m = sampleTransform();
    Mat4 t = m;
    t.transpose();
    for (int r = 0; r < 4; ++r) {
        // Exact comparison, since transposing only moves values.
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t.m[c * 4 + r], m.m[r * 4 + c]);
    }
}

TEST(Mat4, DecomposeRecoversScaleRotationAndTranslation) {
    Quaternion rotation = aboutZ(40);
    Mat4 m;
    m.translate(1, 2, 3);
    m.rotate(rotation);
    m.scale(2, 3, 4);
    Vec3 scale, translation;
    Quaternion found;
    ASSERT_TRUE(m.decompose(&scale, &found, &translation));
    expectVecNear(scale, Vec3(2, 3, 4));
    expectVecNear(translation, Vec3(1, 2, 3));
    // A quaternion and its negative stand for the same rotation, so only the magnitudes are
    // compared.
    EXPECT_NEAR(std::fabs(found.z), std::fabs(rotation.z), 1e-5f);
    EXPECT_NEAR(std::fabs(found.w), std::fabs(rotation.w), 1e-5f);
    Vec3 onlyTranslation;
    m.getTranslation(&onlyTranslation);
    expectVecNear(onlyTranslation, Vec3(1, 2, 3));
}

TEST(Mat4, DecomposeReportsAMirrorAsANegativeZScale) {
    Mat4 mirror;
    Mat4::createScale(1, 1, -2, &mirror);
    Vec3 scale;
    Quaternion rotation;
    ASSERT_TRUE(mirror.decompose(&scale, &rotation, nullptr));
    // A mirror cannot be expressed as a rotation, so the sign has to go into the scale, and
    // decompose puts it on z.
    expectVecNear(scale, Vec3(1, 1, -2));
}

TEST(Mat4, DecomposeFailsForACollapsedAxisWhenRotationIsAsked) {
    Mat4 flat;
    Mat4::createScale(1, 0, 1, &flat);
    Quaternion rotation;
    // The y axis has length 0 and gives no direction to build a rotation from. Asking for the
    // scale alone needs no direction and succeeds. Null marks a part that is not wanted.
    EXPECT_FALSE(flat.decompose(nullptr, &rotation, nullptr));
    Vec3 scale;
    EXPECT_TRUE(flat.decompose(&scale, nullptr, nullptr));
}

// The same unit quaternion is applied in two ways, through a matrix and directly, so a sign or
// order mistake in one of them shows as a difference.
TEST(Mat4, RotationMatrixAgreesWithQuaternionRotation) {
    Quaternion q(0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f);
    Mat4 rotation;
    Mat4::createRotation(q, &rotation);
    Vec3 byMatrix(1, 2, 3), byQuaternion(1, 2, 3);
    rotation.transformVector(&byMatrix);
    byQuaternion.transformQuat(q);
    expectVecNear(byMatrix, byQuaternion);
}

TEST(Mat4, TransformVectorUsesTheGivenW) {
    Mat4 m;
    m.translate(5, 6, 7);
    Vec3 out;
    m.transformVector(1, 1, 1, 1, &out);
    expectVecNear(out, Vec3(6, 7, 8));
    // With w = 0 the vector is a direction and the translation does not apply; with w = 1 above it
    // is a point and moves.
    m.transformVector(1, 1, 1, 0, &out);
    expectVecNear(out, Vec3(1, 1, 1));
}

TEST(Vec3, NormalizeHandlesZeroAndUnitVectors) {
    Vec3 zero;
    // The length is 0, so dividing by it would give NaN; the vector is left as it is.
    zero.normalize();
    EXPECT_EQ(zero, Vec3(0, 0, 0));
    Vec3 v(3, 4, 0);
    v.normalize();
    expectVecNear(v, Vec3(0.6f, 0.8f, 0), 1e-6f);
}

TEST(Vec3, TransformMat4TakesAZeroWAsOne) {
    Mat4 m;
    m.m[15] = 0;  // bottom row (0, 0, 0, 0): w would be 0
    m.m[12] = 1;
    Vec3 out;
    // Dividing by a w of 0 would give infinities. Taken as 1, it leaves x = 2 + 1 = 3 and the
    // other two unchanged.
    Vec3::transformMat4(Vec3(2, 3, 4), m, &out);
    expectVecNear(out, Vec3(3, 3, 4));
}

TEST(Vec3, DotSubtractAndMultiply) {
    // 1 * 4 + 2 * 5 + 3 * 6 = 32.
    EXPECT_EQ(Vec3::dot(Vec3(1, 2, 3), Vec3(4, 5, 6)), 32);
    Vec3 difference;
    Vec3::subtract(Vec3(4, 5, 6), Vec3(1, 2, 3), &difference);
    EXPECT_EQ(difference, Vec3(3, 3, 3));
    difference.multiply(Vec3(1, 2, 3));
    EXPECT_EQ(difference, Vec3(3, 6, 9));
}

TEST(Quaternion, HamiltonProductComposesRotations) {
    Quaternion combined;
    // Turns about one axis add up: 30 and 60 degrees make 90.
    Quaternion::multiply(aboutZ(30), aboutZ(60), &combined);
    Quaternion expected = aboutZ(90);
    EXPECT_NEAR(combined.z, expected.z, 1e-6f);
    EXPECT_NEAR(combined.w, expected.w, 1e-6f);
}

struct EulerCase {
    const char* name;
    Quaternion q;
    // Asks for the second set of angles that describes the same rotation.
    bool alternative;
    Vec3 degrees;
};

class QuaternionToEuler : public ::testing::TestWithParam<EulerCase> {};

TEST_P(QuaternionToEuler, GivesDegrees) {
    // Starts at 99, so a component that is not written shows up.
    Vec3 out(99, 99, 99);
    Quaternion::toEuler(GetParam().q, &out, GetParam().alternative);
    expectVecNear(out, GetParam().degrees, 1e-3f);
}

// The z angle normally stays between -90 and 90, so a turn of 120 comes out as 60 (180 - 120) with
// half turns on x and y. The alternative for 45 is 135 in the same way. At z = 90 or -90 the x and
// y angles can no longer be told apart, so x is set to 0 and y takes the whole turn, 90 degrees in
// both pole rows.
INSTANTIATE_TEST_SUITE_P(
    Table, QuaternionToEuler,
    ::testing::Values(EulerCase{"identity", Quaternion(), false, Vec3(0, 0, 0)},
                      EulerCase{"aboutZ45", aboutZ(45), false, Vec3(0, 0, 45)},
                      EulerCase{"aboutZ120FoldsBack", aboutZ(120), false, Vec3(180, 180, 60)},
                      EulerCase{"northPole", Quaternion(0.5f, 0.5f, 0.5f, 0.5f), false,
                                Vec3(0, 2 * std::atan2(0.5f, 0.5f) * kite::MATH_RAD_TO_DEG, 90)},
                      EulerCase{"southPole", Quaternion(-0.5f, 0.5f, -0.5f, 0.5f), false,
                                Vec3(0, -2 * std::atan2(-0.5f, 0.5f) * kite::MATH_RAD_TO_DEG, -90)},
                      EulerCase{"alternativeOfZ45", aboutZ(45), true, Vec3(-180, -180, 135)}),
    [](const ::testing::TestParamInfo<EulerCase>& info) { return info.param.name; });

TEST(Color, FloatColoursFromBytesAndNamedConstants) {
    kite::Color4F fromBytes(kite::Color4B(255, 0, 51, 255));
    EXPECT_FLOAT_EQ(fromBytes.r, 1.0f);
    // 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(fromBytes.b, 0.2f);
    // Only the alpha differs, so the comparison has to include it.
    EXPECT_TRUE(fromBytes != kite::Color4F(1, 0, 0.2f, 0.99f));
    EXPECT_FALSE(kite::Color4F::ORANGE != kite::Color4F(1, 0.5f, 0, 1));
    EXPECT_EQ(kite::Color4B::GRAY, kite::Color4B(166, 166, 166, 255));
    EXPECT_EQ(kite::Color4B(), kite::Color4B(0, 0, 0, 0));
}

TEST(MathUtil, LerpBlendsFromAToB) {
    EXPECT_FLOAT_EQ(kite::lerp(2, 10, 0), 2);
    EXPECT_FLOAT_EQ(kite::lerp(2, 10, 1), 10);
    // 2 + (10 - 2) * 0.25 = 4.
    EXPECT_FLOAT_EQ(kite::lerp(2, 10, 0.25f), 4);
}

}  // namespace
