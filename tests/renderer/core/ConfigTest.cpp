/*
 * Checks that stage names receive one bit each, in the order they are added, until 32 bits are
 * used up.
 */
#include "RendererTestSupport.h"

#include "renderer/core/Config.h"

#include <gmock/gmock.h>

namespace kite {
namespace renderer {
namespace {

// The registry is process-wide and only grows, so one test walks through its life.
TEST(ConfigTest, StagesGetOneBitEachUpToThirtyTwo) {
    Config::addStage("opaque");
    Config::addStage("shadowcast");
    Config::addStage("transparent");
    // A repeated name must not take another bit.
    Config::addStage("opaque");
    EXPECT_EQ(Config::getStageID("opaque"), 1);
    EXPECT_EQ(Config::getStageID("shadowcast"), 2);
    EXPECT_EQ(Config::getStageID("transparent"), 4);
    // 1 + 2 + 4 = 7; the unknown name is skipped, as mixing in its -1 would set all bits.
    EXPECT_EQ(Config::getStageIDs({"opaque", "shadowcast", "transparent", "unknown"}), 7);
    EXPECT_EQ(Config::getStageIDs({}), 0);
    EXPECT_EQ(Config::getStageID("unknown"), -1);

    // Fills bits 3 to 31; the last is the sign bit.
    for (int i = 3; i < 32; ++i) Config::addStage("stage" + std::to_string(i));
    EXPECT_EQ(Config::getStageID("stage31"), static_cast<int32_t>(0x80000000u));
    test::CapturedLog log;
    Config::addStage("one too many");
    EXPECT_EQ(Config::getStageID("one too many"), -1);
    EXPECT_THAT(log.text(), ::testing::HasSubstr("one too many"));
}

}  // namespace
}  // namespace renderer
}  // namespace kite
