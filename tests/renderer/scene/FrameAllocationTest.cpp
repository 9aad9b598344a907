// The render flow's steady state allocates nothing: once a scene has been drawn a few
// times, a frame of it (sprites still or moving, one run of textures or several) reuses
// every buffer it had. The count covers every operator new of the process, which is why
// this suite is a binary of its own and stays out of the sanitizer builds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/CountingAllocator.h"
#include "renderer/scene/ModelBatcher.h"
#include "renderer/scene/NodeProxy.h"
#include "renderer/scene/RenderFlow.h"
#include "tools/render-scene/HeadlessStage.h"
#include "tools/render-scene/SceneBuilder.h"

namespace kite {
namespace tools {
namespace {

constexpr int kSize = 128;
constexpr size_t kSprites = 1000;
constexpr size_t kRunLength = 64;
constexpr int kWarmUpFrames = 3;
constexpr int kMeasuredFrames = 5;

struct FrameCase {
    const char* name;
    bool moving;
    size_t effects;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class FrameAllocationTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameAllocationTest, AFrameAfterWarmUpAllocatesNothing) {
    std::unique_ptr<HeadlessStage> stage = HeadlessStage::create(kSize, kSize, {0, 0, 0, 1});
    ASSERT_NE(stage, nullptr) << "no headless OpenGL ES context";
    std::vector<renderer::EffectBase*> effects;
    for (size_t i = 0; i < GetParam().effects; ++i) effects.push_back(stage->makeEffect({1, 1, 1, 1}, false));
    SceneBuilder builder;
    renderer::NodeProxy* root = builder.addNode(nullptr, SceneBuilder::NodeDesc());
    std::vector<renderer::NodeProxy*> nodes;
    for (size_t i = 0; i < kSprites; ++i) {
        SceneBuilder::NodeDesc desc;
        desc.x = static_cast<float>(i % kSize);
        desc.y = static_cast<float>(i / kSize % kSize);
        renderer::NodeProxy* node = builder.addNode(root, desc);
        builder.addSprite(node, effects[i / kRunLength % effects.size()], {-4, -4, 4, 4}, {255, 255, 255, 255});
        nodes.push_back(node);
    }
    auto frame = [&](int number) {
        if (GetParam().moving) {
            const float offset = static_cast<float>(number % 2);
            for (size_t i = 0; i < nodes.size(); ++i) {
                builder.moveNode(nodes[i], static_cast<float>(i % kSize) + offset, static_cast<float>(i / kSize % kSize));
            }
        }
        return stage->renderFrame(root);
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame(i);

    const size_t before = heapAllocationCount();
    HeadlessStage::FrameStats stats;
    for (int i = 0; i < kMeasuredFrames; ++i) stats = frame(kWarmUpFrames + i);
    const size_t allocations = heapAllocationCount() - before;
    EXPECT_GT(stats.drawCalls, 0);  // the frames did draw
    EXPECT_EQ(allocations, 0u) << "over " << kMeasuredFrames << " frames";
    // The batcher's models hold nodes: end their batches before the nodes go.
    stage->getRenderFlow()->getModelBatcher()->startFrame();
}

INSTANTIATE_TEST_SUITE_P(Scenes, FrameAllocationTest,
                         ::testing::Values(FrameCase{"Still", false, 1}, FrameCase{"Moving", true, 1},
                                           FrameCase{"MovingWithFourTextures", true, 4}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tools
}  // namespace kite
