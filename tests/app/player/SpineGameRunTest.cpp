// A game driving Spine from script in the built player, in a copy of the sample game whose
// main.js and skeleton files are the fixture's, the clock stepped per frame: its own checks
// (listener log, reference bone matrices, JSON against binary poses, cached against
// real-time, the node on a bone) end with their tally, which must show no failure; its last
// frame shows the sample character in real time in the left half and cached in the right.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/app/player/support/Screenshot.h"
#include "tests/support/ScratchFolder.h"

namespace {

using kite::player::testing::env;
using kite::player::testing::fixture;
using kite::player::testing::PlayerRun;
using kite::player::testing::Screenshot;

// How the screenshot's right half differs from its left, pixel by pixel.
struct HalvesDifference {
    double meanPerChannel = 0;
    double differingShare = 0;  // pixels with a channel more than 64 apart
};

HalvesDifference compareHalves(const Screenshot& shot) {
    HalvesDifference result;
    const int half = static_cast<int>(shot.width / 2);
    double sum = 0;
    size_t differing = 0;
    for (int y = 0; y < static_cast<int>(shot.height); ++y) {
        for (int x = 0; x < half; ++x) {
            const uint8_t* left = shot.at(x, y);
            const uint8_t* right = shot.at(x + half, y);
            int largest = 0;
            for (int c = 0; c < 3; ++c) {
                const int apart = std::abs(left[c] - right[c]);
                sum += apart;
                largest = std::max(largest, apart);
            }
            if (largest > 64) ++differing;
        }
    }
    const double pixels = double(half) * shot.height;
    result.meanPerChannel = sum / (pixels * 3);
    result.differingShare = double(differing) / pixels;
    return result;
}

// The share of a half's pixels that are not the background of its first corner.
double drawnShare(const Screenshot& shot, int fromX) {
    const uint8_t* background = shot.at(fromX, 0);
    size_t drawn = 0;
    const int half = static_cast<int>(shot.width / 2);
    for (int y = 0; y < static_cast<int>(shot.height); ++y) {
        for (int x = fromX; x < fromX + half; ++x) {
            const uint8_t* pixel = shot.at(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(pixel[c] - background[c]) > 16) {
                    ++drawn;
                    break;
                }
            }
        }
    }
    return double(drawn) / (double(half) * shot.height);
}

TEST(SpineGameRunTest, TheGamesOwnChecksPassAndBothCharactersDrawAlike) {
    const std::string game = kite::testing::makeScratchFolder("kite-player-spine");
    ASSERT_FALSE(game.empty());
    const std::string copy = "cp -r '" + env("KITE_SOURCE_DIR") + "/games/sample/.' '" + game + "' && cp -r '" +
                             fixture("spine-game") + "/.' '" + game + "' && cp '" + fixture("matrices") + "/matrices.js' '" +
                             game + "'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    const std::string shotPath = game + "/shot.png";
    // The character's page decodes on the pool while frames run unpaced: the game closes
    // itself once its checks are done, so the frame budget is only an upper bound.
    const PlayerRun result = kite::player::testing::runPlayer(
        "'" + game + "' --frames 2000000 --fps 0 --fixed-step --audio null --screen 480x240@1 --screenshot '" +
        shotPath + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("JS: 9 passed, 0 failed\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;

    Screenshot shot;
    ASSERT_TRUE(kite::player::testing::readScreenshot(shotPath, &shot));
    ASSERT_EQ(shot.width, 480u);
    EXPECT_GT(drawnShare(shot, 0), 0.02);
    EXPECT_GT(drawnShare(shot, 240), 0.02);
    // The game brought both to one pose: only rasterisation may tell them apart.
    const HalvesDifference difference = compareHalves(shot);
    EXPECT_LT(difference.meanPerChannel, 0.5);
    EXPECT_LT(difference.differingShare, 0.002);
}

}  // namespace
