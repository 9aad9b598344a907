// Every play sequence of fixtures/plays.txt gives the oracle's per-frame poses and events.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>
#include <sstream>

#include "dragonbones/runtime/armature/Armature.h"
#include "tests/dragonbones/runtime/FixturePaths.h"
#include "tests/dragonbones/runtime/TextComparison.h"
#include "tools/dragonbones/HeadlessFactory.h"
#include "tools/dragonbones/PoseWriter.h"
#include "tools/dragonbones/PlayScript.h"

namespace dragonBones {
namespace {

// The oracle's slot colour offsets (the last four numbers of a slot line) rounded to whole
// numbers, for rows whose offsets tween: the format keys them whole and ours keeps them whole,
// the nearest, between keys.
std::string offsetsRounded(const std::string& text) {
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("slot ", 0) == 0) {
            std::istringstream words(line);
            std::vector<std::string> all;
            for (std::string word; words >> word;) all.push_back(word);
            for (std::size_t i = all.size() >= 4 ? all.size() - 4 : all.size(); i < all.size(); ++i) {
                all[i] = std::to_string(std::lround(std::strtod(all[i].c_str(), nullptr)));
            }
            line.clear();
            for (const std::string& word : all) line += (line.empty() ? "" : " ") + word;
        }
        kept += line + "\n";
    }
    return kept;
}

// The text without its event lines, for rows that compare poses only.
std::string withoutEvents(const std::string& text) {
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("event ", 0) != 0) kept += line + "\n";
    }
    return kept;
}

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
        bool posesOnly = false;
        bool wholeOffsets = false;
        bool slotMatrices = false;
        for (std::string flag; head >> flag;) {
            children = children || flag == "--children";
            posesOnly = posesOnly || flag == "--poses";
            wholeOffsets = wholeOffsets || flag == "--whole-offsets";
            slotMatrices = slotMatrices || flag == "--slot-matrices";
        }
        HeadlessFactory factory;
        ASSERT_TRUE(factory.loadDragonBonesFile(fixturePath("fixtures/" + skeleton), "data"));
        Armature* armature = factory.buildArmature(armatureName, "data");
        ASSERT_NE(armature, nullptr);
        PoseWriter::dropPendingActions(*armature, true);
        const PlayScript script(line.substr(bar + 2), children, slotMatrices);
        ASSERT_TRUE(script.isValid());
        std::string played = script.run(factory, *armature, frames);
        std::string expected = readFixture("expected/play-" + std::to_string(lineNumber) + ".txt");
        if (wholeOffsets) {
            expected = offsetsRounded(expected);
            played = offsetsRounded(played);
        }
        if (posesOnly) expectSameText(withoutEvents(played), withoutEvents(expected), 1e-4);
        else expectSameText(played, expected, 1e-4);
        armature->returnToPool();
        ++sequences;
    }
    EXPECT_GE(sequences, 9);
}

// Rows read from a binary twin are the oracle's binary parser at work: each must play as
// the row of its original (the JSON, or the exporter's binary file) with the same armature,
// length and sequence.
TEST(PlayTest, EveryBinaryTwinPlaysAsItsJson) {
    std::istringstream lines(readFixture("fixtures/plays.txt"));
    std::map<std::string, int> jsonRows;
    std::vector<std::pair<std::string, int>> twins;
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        const auto space = line.find(' ');
        if (line.empty() || line[0] == '#' || space == std::string::npos) continue;
        const std::string skeleton = line.substr(0, space);
        const std::string base = skeleton.substr(skeleton.rfind('/') + 1);
        const std::string stem = base.substr(0, base.rfind('.'));
        const std::string key = stem + line.substr(space);
        const bool converted = base.size() > 6 && base.compare(base.size() - 6, 6, ".dbbin") == 0 &&
                               skeleton.rfind("real/", 0) != 0;
        if (converted) twins.emplace_back(key, lineNumber);
        else jsonRows.emplace(key, lineNumber);  // JSON, or an exporter's own binary file
    }
    ASSERT_GE(twins.size(), 10u);
    for (const auto& twin : twins) {
        SCOPED_TRACE(twin.first);
        const auto original = jsonRows.find(twin.first);
        ASSERT_NE(original, jsonRows.end());
        expectSameText(readFixture("expected/play-" + std::to_string(twin.second) + ".txt"),
                       readFixture("expected/play-" + std::to_string(original->second) + ".txt"), 1e-4);
    }
}

// One number of a bone's global matrix (a, b, c, d, tx, ty: 0 to 5) in each frame of a
// played text.
std::vector<double> matrixNumberOfBone(const std::string& text, const std::string& bone, int which) {
    const std::string prefix = "bone " + bone + " ";
    std::istringstream lines(text);
    std::vector<double> values;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::istringstream numbers(line.substr(prefix.size()));
        double value = 0.0;
        for (int i = 0; i <= which; ++i) numbers >> value;
        values.push_back(value);
    }
    return values;
}

std::vector<double> xOfBone(const std::string& text, const std::string& bone) {
    return matrixNumberOfBone(text, bone, 4);
}

// The text of a fixture's armature "arm" played by a sequence; empty when it cannot be
// loaded, built or read (each a test failure).
std::string playFixture(const char* fixture, const std::string& sequence, bool children, int frames) {
    HeadlessFactory factory;
    if (!factory.loadDragonBonesFile(fixturePath(std::string("fixtures/") + fixture), "data")) {
        ADD_FAILURE() << "cannot load " << fixture;
        return "";
    }
    Armature* armature = factory.buildArmature("arm", "data");
    const PlayScript script(sequence, children);
    if (armature == nullptr || !script.isValid()) {
        ADD_FAILURE() << "cannot play " << sequence << " on " << fixture;
        if (armature != nullptr) armature->returnToPool();
        return "";
    }
    std::string text = script.run(factory, *armature, frames);
    armature->returnToPool();
    return text;
}

// An animation's scale stretches its time by 1 over it; one too close to 0 to give a speed
// plays at the speed of 1 rather than at one past any number, whose poses are not numbers.
TEST(PlayTest, AScaleTooCloseToNothingPlaysAtTheSpeedOfOne) {
    for (const char* animation : {"none", "tiny"}) {
        SCOPED_TRACE(animation);
        const std::string text = playFixture("scalezero_ske.json", std::string("0:play ") + animation + " 0", false, 3);
        const std::vector<double> positions = xOfBone(text, "b");
        // 1/60 s of a 10-frame animation at 24 frames a second moves x by 4 of its 100.
        ASSERT_EQ(positions.size(), 3u);
        for (std::size_t i = 0; i < positions.size(); ++i) EXPECT_NEAR(positions[i], 4.0 * (i + 1), 1e-3);
    }
}

// A child armature hidden by a key and shown again starts its default animation over, as
// when it was first shown, rather than going on from where it was left.
TEST(PlayTest, AChildArmatureShownAgainStartsItsDefaultAnimationOver) {
    const std::vector<double> positions = xOfBone(playFixture("reshow_ske.json", "0:play go 0", true, 14), "c/k");
    // Shown for frames 0 to 3 and from 9 on; each advance moves the default animation by 0.4.
    const std::vector<double> expected = {0.4, 0.8, 1.2, 1.6, 0.4, 0.8, 1.2, 1.6, 2.0};
    ASSERT_EQ(positions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(positions[i], expected[i], 1e-4) << i;
}

// A bone that takes none of its parent's scale still takes its turn when that scale is 0 on
// the parent's x axis, set up so or keyed so: the turn is read from the parent's other axis.
// (The reference runtime's pose there is not a number.)
TEST(PlayTest, ABoneKeepingItsScaleKeepsItsParentsTurnUnderAScaleOfNothing) {
    const std::string text = playFixture("inheritscale-flat_ske.json", "0:play flatten 0", false, 12);
    // Its own 40 degrees and the parent's 30.
    const double cosine = std::cos(70.0 * M_PI / 180.0), sine = std::sin(70.0 * M_PI / 180.0);
    for (const char* bone : {"c", "d"}) {
        SCOPED_TRACE(bone);
        const std::vector<double> a = matrixNumberOfBone(text, bone, 0), b = matrixNumberOfBone(text, bone, 1);
        ASSERT_EQ(a.size(), 12u);
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i], cosine, 1e-5) << i;
            EXPECT_NEAR(b[i], sine, 1e-5) << i;
        }
    }
}

}  // namespace
}  // namespace dragonBones
