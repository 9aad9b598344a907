// The set-up pose of every fixture equals the oracle's (committed in expected/).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/IKConstraint.h"
#include "tests/dragonbones/runtime/FixturePaths.h"
#include "tests/dragonbones/runtime/TextComparison.h"
#include "tools/dragonbones/DataDumper.h"
#include "tools/dragonbones/HeadlessFactory.h"
#include "tools/dragonbones/PoseWriter.h"

namespace dragonBones {
namespace {

// One row of a fixture list: two paths below fixtures/ and a name. The pose test builds the
// armature of that name, while the dump test uses it only to find the expected file.
struct PoseCase {
    std::string skeleton;
    std::string atlas;
    std::string armature;
};

// Lines of "skeleton atlas name" in a list under fixtures/.
std::vector<PoseCase> fixtureList(const std::string& list) {
    std::vector<PoseCase> cases;
    std::istringstream lines(readFixture("fixtures/" + list));
    for (std::string line; std::getline(lines, line);) {
        // Blank lines and lines starting with # are skipped and do not count towards the minimum
        // that forEachCase asks for.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        PoseCase entry;
        fields >> entry.skeleton >> entry.atlas >> entry.armature;
        cases.push_back(entry);
    }
    return cases;
}

// Runs check on a factory loaded with each case of a fixture list (skeleton and atlas
// under "data").
template <class Check>
void forEachCase(const std::string& list, std::size_t minimum, Check check) {
    const auto cases = fixtureList(list);
    // Without a minimum, a list that came back empty or cut short would pass with little or
    // nothing checked.
    ASSERT_GE(cases.size(), minimum);
    for (const PoseCase& entry : cases) {
        SCOPED_TRACE(entry.armature);
        // A new factory for each case lets the same name "data" be used again with nothing carried
        // over from the case before.
        HeadlessFactory factory;
        ASSERT_TRUE(factory.loadDragonBonesFile(fixturePath("fixtures/" + entry.skeleton), "data"));
        ASSERT_TRUE(factory.loadTextureAtlasFile(fixturePath("fixtures/" + entry.atlas), "data"));
        // An ASSERT that fails inside check returns from the lambda alone, so the remaining cases
        // still run. One that fails in this function ends the whole list.
        check(factory, entry.armature);
    }
}

TEST(PoseTest, EveryFixtureMatchesTheOracle) {
    forEachCase("poses.txt", 8, [](HeadlessFactory& factory, const std::string& name) {
        Armature* armature = factory.buildArmature(name, "data");
        ASSERT_NE(armature, nullptr);
        PoseWriter::dropPendingActions(*armature);
        // A step of 0 seconds works out the pose without letting time pass, so what is written is
        // the set-up pose.
        armature->advanceTime(0.0f);
        expectSameText(PoseWriter::write(*armature), readFixture("expected/" + name + ".pose.txt"), 1e-4);
        armature->returnToPool();
    });
}

TEST(PoseTest, EveryFixtureReadsAsTheOracleReadsIt) {
    forEachCase("dumps.txt", 6, [](HeadlessFactory& factory, const std::string& name) {
        // forEachCase has just loaded one atlas under "data" into a new factory, and the front of
        // the list is that one.
        const std::string dump =
            DataDumper::write(*factory.getDragonBonesData("data"), factory.getTextureAtlasData("data")->front());
        expectSameText(dump, readFixture("expected/" + name + ".dump.txt"), 1e-4);
    });
}

TEST(PoseTest, StandingStillKeepsAPartlyWeightedConstraintWhereItIs) {
    HeadlessFactory factory;
    ASSERT_TRUE(factory.loadDragonBonesFile(fixturePath("fixtures/generated_ske.json"), "data"));
    Armature* armature = factory.buildArmature("gen", "data");
    ASSERT_NE(armature, nullptr);
    PoseWriter::dropPendingActions(*armature);
    armature->advanceTime(0.0f);
    const std::string first = PoseWriter::write(*armature);
    // One step of no time, then one of a sixtieth of a second. If a partly weighted constraint
    // started from its own last result instead of the unconstrained pose, each step would pull the
    // bones a little further.
    armature->advanceTime(0.0f);
    armature->advanceTime(1.0f / 60.0f);
    // The texts must be equal to the letter, with no tolerance, so a slow drift shows as soon as
    // it reaches a written digit.
    EXPECT_EQ(PoseWriter::write(*armature), first);
    armature->returnToPool();
}

TEST(PoseTest, ChildArmaturesArePosedWithTheirParent) {
    HeadlessFactory factory;
    ASSERT_TRUE(factory.loadDragonBonesFile(fixturePath("fixtures/generated_ske.json"), "data"));
    Armature* armature = factory.buildArmature("gen", "data");
    ASSERT_NE(armature, nullptr);
    PoseWriter::dropPendingActions(*armature);
    armature->advanceTime(0.0f);
    // The child is never advanced by the test itself, so its bone can have the expected pose only
    // if the parent's advance reached it.
    Armature* child = armature->getSlot("child")->getChildArmature();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getParent(), armature->getSlot("child"));
    EXPECT_NEAR(child->getBone("tip")->globalTransformMatrix.tx, 15.0f, 1e-4f);
    armature->returnToPool();
}

}  // namespace
}  // namespace dragonBones
