// Every play sequence of fixtures/plays.txt gives the oracle's per-frame poses and events.
#include <gtest/gtest.h>

#include <sstream>

#include "dragonbones/runtime/armature/Armature.h"
#include "tests/dragonbones/runtime/FixturePaths.h"
#include "tests/dragonbones/runtime/TextComparison.h"
#include "tools/dragonbones/HeadlessFactory.h"
#include "tools/dragonbones/PoseWriter.h"
#include "tools/dragonbones/PlayScript.h"

namespace dragonBones {
namespace {

TEST(PlayTest, EverySequenceMatchesTheOracle) {
    std::istringstream lines(readFixture("fixtures/plays.txt"));
    int lineNumber = 0;
    int sequences = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        SCOPED_TRACE(line);
        const auto bar = line.find('|');
        ASSERT_NE(bar, std::string::npos);
        std::istringstream head(line.substr(0, bar));
        std::string skeleton, armatureName;
        int frames = 0;
        head >> skeleton >> armatureName >> frames;
        bool children = false;
        for (std::string flag; head >> flag;) children = children || flag == "--children";
        HeadlessFactory factory;
        ASSERT_TRUE(factory.loadDragonBonesFile(fixturePath("fixtures/" + skeleton), "data"));
        Armature* armature = factory.buildArmature(armatureName, "data");
        ASSERT_NE(armature, nullptr);
        PoseWriter::dropPendingActions(*armature, true);
        const PlayScript script(line.substr(bar + 2), children);
        ASSERT_TRUE(script.isValid());
        const std::string played = script.run(factory, *armature, frames);
        expectSameText(played, readFixture("expected/play-" + std::to_string(lineNumber) + ".txt"), 1e-4);
        armature->returnToPool();
        ++sequences;
    }
    EXPECT_GE(sequences, 9);
}

}  // namespace
}  // namespace dragonBones
