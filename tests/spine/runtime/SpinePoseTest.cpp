#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/IkConstraint.h"
#include "spine/runtime/PathConstraint.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/IkConstraintData.h"
#include "spine/runtime/PathConstraintData.h"
#include "spine/runtime/Skin.h"
#include "spine/runtime/TransformConstraintData.h"
#include "spine/runtime/TransformConstraint.h"
#include "tests/spine/runtime/DumpComparison.h"
#include "tools/spine/SkeletonFiles.h"
#include "tools/spine/SkeletonPose.h"

namespace {

using namespace spine;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// Drops the records of bones and slots the reference runtime is known to pose wrongly
// (chain rotation of path constraints, shear of local absolute transform constraints,
// y-down under a mode without rotation, transform modes outside the five). The bones of
// path constraints in the chain modes, which the reference runtime leaves at rotation 0, are
// checked by geometry instead (PathChainBonesLieAlongTheirPath).
std::string withoutNames(const std::string& dump, const std::set<std::string>& names) {
    std::string kept, line;
    std::istringstream stream(dump);
    while (std::getline(stream, line)) {
        std::vector<std::string> words = split(line, ' ');
        bool skip = words.size() > 2 && names.count(words[2].size() > 1 ? words[2].substr(1, words[2].size() - 2) : "");
        if (!skip) kept += line + "\n";
    }
    return kept;
}

// Every pose of fixtures/poses.txt: set-up pose, each skin and a table of edits.
TEST(SpinePose, EveryPoseEqualsTheReferenceRuntime) {
    std::istringstream list(readText("fixtures/poses.txt"));
    std::string line;
    int poses = 0;
    while (std::getline(list, line)) {
        std::vector<std::string> fields = split(line, '|');
        ASSERT_EQ(5u, fields.size()) << line;
        SCOPED_TRACE(fields[0]);
        kite::spinetool::SkeletonFiles files;
        ASSERT_TRUE(files.load("fixtures/" + fields[1] + ".json", "fixtures/" + fields[2] + ".atlas")) << files.error();
        std::vector<std::string> options;
        for (const std::string& word : split(fields[3], ' ')) {
            if (!word.empty()) options.push_back(word);
        }
        std::string ours, error;
        ASSERT_TRUE(kite::spinetool::runPose(*files.data(), options, ours, error)) << error;
        std::set<std::string> faults;
        for (const std::string& name : split(fields[4], ',')) faults.insert(name);
        std::string expected = readText("expected/pose-" + fields[0] + ".dump");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ("", kite::test::firstDumpDifference(withoutNames(ours, faults), withoutNames(expected, faults), 1e-4));
        poses++;
    }
    EXPECT_GE(poses, 15);
}

struct Matrix {
    float a, b, c, d;
};

struct ModeCase {
    TransformMode mode;
    Matrix expected;
};

// A parent turned 90 degrees with scales -2 and 0.5 (so reflected and non-uniform), a child
// 10 along it with no local rotation or scale: what each mode keeps of the parent can be
// worked out by hand.
TEST(SpinePose, FiveTransformModesUnderAReflectedNonUniformParent) {
    const ModeCase cases[] = {
        {TransformMode_Normal, {0, -0.5f, -2, 0}},                // the parent's matrix itself
        {TransformMode_OnlyTranslation, {1, 0, 0, 1}},            // nothing of it
        {TransformMode_NoRotationOrReflection, {0.5f, 0, 0, 2}},  // its scales, axis-aligned, det > 0
        {TransformMode_NoScale, {0, -1, -1, 0}},                  // its unit axes, reflection kept
        {TransformMode_NoScaleOrReflection, {0, 1, -1, 0}},       // its unit x axis, turned, det > 0
        {(TransformMode)7, {0, -0.5f, -2, 0}},                     // outside the modes: as normal
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE((int)c.mode);
        SkeletonData data;
        BoneData* parent = new BoneData(0, "parent");
        parent->setRotation(90);
        parent->setScaleX(-2);
        parent->setScaleY(0.5f);
        BoneData* child = new BoneData(1, "child", parent);
        child->setX(10);
        child->setTransformMode(c.mode);
        data.getBones().add(parent);
        data.getBones().add(child);
        Skeleton skeleton(&data);
        skeleton.updateWorldTransform();
        Bone& bone = *skeleton.getBones()[1];
        EXPECT_NEAR(c.expected.a, bone.getA(), 1e-5);
        EXPECT_NEAR(c.expected.b, bone.getB(), 1e-5);
        EXPECT_NEAR(c.expected.c, bone.getC(), 1e-5);
        EXPECT_NEAR(c.expected.d, bone.getD(), 1e-5);
        EXPECT_NEAR(0, bone.getWorldX(), 1e-5);
        EXPECT_NEAR(-20, bone.getWorldY(), 1e-5);
    }
}

template <typename T>
void deleteAll(Vector<T*>& items) {
    for (size_t i = 0; i < items.size(); ++i) delete items[i];
    items.clear();
}

// Without constraints (whose offsets keep their sense in world space), y-down must be the
// mirror image of y-up in every mode: a and b unchanged, c, d and world y negated.
TEST(SpinePose, YDownMirrorsYUpInEveryMode) {
    kite::spinetool::SkeletonFiles files;
    ASSERT_TRUE(files.load("fixtures/showcase.json", "fixtures/showcase.atlas")) << files.error();
    deleteAll(files.data()->getIkConstraints());
    deleteAll(files.data()->getTransformConstraints());
    deleteAll(files.data()->getPathConstraints());
    for (size_t i = 0; i < files.data()->getSkins().size(); ++i) files.data()->getSkins()[i]->getConstraints().clear();
    for (int mode = 0; mode < 5; ++mode) {
        SCOPED_TRACE(mode);
        for (size_t i = 1; i < files.data()->getBones().size(); ++i)
            files.data()->getBones()[i]->setTransformMode((TransformMode)mode);
        Skeleton up(files.data()), down(files.data());
        up.updateWorldTransform();
        Bone::setYDown(true);
        down.updateWorldTransform();
        Bone::setYDown(false);
        for (size_t i = 0; i < up.getBones().size(); ++i) {
            Bone &u = *up.getBones()[i], &d = *down.getBones()[i];
            SCOPED_TRACE(u.getData().getName().buffer());
            if (!u.isActive()) continue;
            EXPECT_NEAR(u.getA(), d.getA(), 1e-4);
            EXPECT_NEAR(u.getB(), d.getB(), 1e-4);
            EXPECT_NEAR(-u.getC(), d.getC(), 1e-4);
            EXPECT_NEAR(-u.getD(), d.getD(), 1e-4);
            EXPECT_NEAR(u.getWorldX(), d.getWorldX(), 1e-3);
            EXPECT_NEAR(-u.getWorldY(), d.getWorldY(), 1e-3);
        }
    }
}

// Script can take a constraint's target away; posing must skip the constraint, not crash.
TEST(SpinePose, ConstraintsWithoutTargetsAreSkipped) {
    kite::spinetool::SkeletonFiles files;
    ASSERT_TRUE(files.load("fixtures/showcase.json", "fixtures/showcase.atlas")) << files.error();
    Skeleton skeleton(files.data());
    for (size_t i = 0; i < skeleton.getIkConstraints().size(); ++i) skeleton.getIkConstraints()[i]->setTarget(nullptr);
    for (size_t i = 0; i < skeleton.getTransformConstraints().size(); ++i)
        skeleton.getTransformConstraints()[i]->setTarget(nullptr);
    for (size_t i = 0; i < skeleton.getPathConstraints().size(); ++i) skeleton.getPathConstraints()[i]->setTarget(nullptr);
    skeleton.updateWorldTransform();
    skeleton.updateCache();
    skeleton.updateWorldTransform();
    for (size_t i = 0; i < skeleton.getIkConstraints().size(); ++i) EXPECT_FALSE(skeleton.getIkConstraints()[i]->isActive());
    for (size_t i = 0; i < skeleton.getPathConstraints().size(); ++i)
        EXPECT_FALSE(skeleton.getPathConstraints()[i]->isActive());
    Skeleton plain(files.data());
    plain.setBonesToSetupPose();
    Bone* leg = skeleton.findBone("leg-upper");
    ASSERT_NE(nullptr, leg);
    EXPECT_TRUE(std::isfinite(leg->getA()) && std::isfinite(leg->getWorldX()));
}

// In the chain modes at full mixes and no offset, each bone of a path constraint points its
// x axis at the next bone, and in chainScale its length times its x scale is the distance to
// it: the reference runtime leaves these bones at rotation 0, so this holds them instead.
TEST(SpinePose, PathChainBonesLieAlongTheirPath) {
    struct ChainCase {
        const char* constraint;
        std::vector<const char*> bones;
        bool scaled;
        std::vector<const char*> edits;
    };
    const ChainCase cases[] = {
        {"tail-follow", {"tail1", "tail2", "tail3"}, true, {}},
        {"tail-follow", {"tail1", "tail2", "tail3"}, true, {"torso.rotation=45", "hip.scaleY=0.6"}},
        {"tail-follow", {"tail1", "tail2", "tail3"}, true, {"skeleton.scaleX=-1", "skeleton.scaleY=0.5"}},
        {"ring-follow", {"ring1", "ring2"}, false, {}},
        {"ring-follow", {"ring1", "ring2"}, false, {"skeleton.scaleX=-1"}},
    };
    for (const ChainCase& c : cases) {
        kite::spinetool::SkeletonFiles files;
        ASSERT_TRUE(files.load("fixtures/showcase.json", "fixtures/showcase.atlas")) << files.error();
        PathConstraintData* data = files.data()->findPathConstraint(c.constraint);
        ASSERT_NE(nullptr, data);
        data->setRotateMix(1);
        data->setTranslateMix(1);
        data->setOffsetRotation(0);
        SCOPED_TRACE(std::string(c.constraint) + " " + (c.edits.empty() ? "set-up" : c.edits[0]));
        Skeleton skeleton(files.data());
        skeleton.setToSetupPose();
        for (const char* text : c.edits) {
            kite::spinetool::PoseEdit edit;
            std::string error;
            ASSERT_TRUE(kite::spinetool::parsePoseEdit(text, edit) && kite::spinetool::applyPoseEdit(skeleton, edit, error))
                << text << ": " << error;
        }
        skeleton.updateWorldTransform();
        for (size_t i = 0; i + 1 < c.bones.size(); ++i) {
            SCOPED_TRACE(c.bones[i]);
            Bone& bone = *skeleton.findBone(c.bones[i]);
            Bone& next = *skeleton.findBone(c.bones[i + 1]);
            float dx = next.getWorldX() - bone.getWorldX(), dy = next.getWorldY() - bone.getWorldY();
            float distance = std::sqrt(dx * dx + dy * dy), axis = std::sqrt(bone.getA() * bone.getA() + bone.getC() * bone.getC());
            ASSERT_GT(distance, 1e-3f);
            // The angle between the x axis and the way to the next bone: its sine and cosine.
            float cross = (bone.getA() * dy - bone.getC() * dx) / (axis * distance);
            float dot = (bone.getA() * dx + bone.getC() * dy) / (axis * distance);
            EXPECT_NEAR(0, cross, 1e-4);
            EXPECT_GT(dot, 0);
            if (c.scaled) {
                EXPECT_NEAR(distance, bone.getData().getLength() * axis, 1e-3 * distance);
            }
        }
    }
}

}  // namespace
