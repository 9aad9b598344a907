// A script whose objects survive their first collections, as a game's do for a while,
// must not make the engine's young generation grow: each growth doubles it, and a game
// that plays for an hour would hold megabytes more at every step, never given back.
#include <gtest/gtest.h>
#include <v8.h>

#include <cstring>

#include "tests/scripting/jswrapper/EngineFixture.h"

namespace {

constexpr size_t kMiB = 1024 * 1024;
// Both halves of the young generation at the size it is held to.
constexpr size_t kYoungGenerationBound = 4 * kMiB;

size_t newSpaceSize() {
    v8::Isolate* isolate = se::ScriptEngine::getInstance()->getIsolate();
    for (size_t i = 0; i < isolate->NumberOfHeapSpaces(); ++i) {
        v8::HeapSpaceStatistics space;
        isolate->GetHeapSpaceStatistics(&space, i);
        if (std::strcmp(space.space_name(), "new_space") == 0) return space.space_size();
    }
    return 0;
}

class YoungGenerationTest : public EngineFixture {};

TEST_F(YoungGenerationTest, SurvivorsDoNotGrowTheYoungGeneration) {
    ASSERT_GT(newSpaceSize(), 0u);
    // About as many surviving bytes as the generation held grows it unbounded: this
    // makes a few hundred times that.
    ASSERT_TRUE(run("var kept = [];"
                    "for (var round = 0; round < 300; ++round) {"
                    "  for (var i = 0; i < 3000; ++i) kept.push({ a: i, b: round });"
                    "  if (kept.length > 150000) kept = [];"
                    "}"));
    EXPECT_LE(newSpaceSize(), kYoungGenerationBound);
}

}  // namespace
