// The JSON scene tool's document: what it draws from a description, and the
// descriptions it refuses.
#include "renderer/scene/ModelBatcher.h"
#include "renderer/scene/RenderFlow.h"
#include "tools/render-scene/HeadlessStage.h"
#include "tools/render-scene/SceneBuilder.h"
#include "tools/render-scene/SceneDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace kite {
namespace tools {
namespace {

struct Rendered {
    bool built = false;
    std::string error;
    HeadlessStage::FrameStats stats;
    std::vector<uint8_t> pixels;
    int width = 0;
};

constexpr int kSize = 32;

// One stage for the binary, never destroyed: tearing the GL context down at exit would
// unload the driver before the leak checker of sanitizer builds could tell its memory
// apart from ours. Documents drawn here are 32 x 32 on black.
HeadlessStage* sharedStage() {
    static HeadlessStage* stage = HeadlessStage::create(kSize, kSize, {0, 0, 0, 1}).release();
    return stage;
}

Rendered renderDocument(const std::string& json) {
    Rendered result;
    SceneDocument document;
    if (!document.parse(json, &result.error)) return result;
    HeadlessStage* stage = sharedStage();
    if (stage == nullptr) {
        result.error = "no GL";
        return result;
    }
    SceneBuilder builder;
    renderer::NodeProxy* root = document.build(*stage, builder, &result.error);
    if (root != nullptr) {
        result.built = true;
        result.stats = stage->renderFrame(root);
        result.pixels = stage->readPixels();
        result.width = stage->getWidth();
    }
    stage->getRenderFlow()->getModelBatcher()->startFrame();
    return result;
}

std::array<uint8_t, 4> pixelAt(const Rendered& r, int x, int yFromTop) {
    const size_t at = (static_cast<size_t>(yFromTop) * r.width + x) * 4;
    return {r.pixels[at], r.pixels[at + 1], r.pixels[at + 2], r.pixels[at + 3]};
}

TEST(RenderSceneToolTest, SpritesAndAMaskDrawWhereTheDocumentPutsThem) {
    const Rendered r = renderDocument(R"({"width": 32, "height": 32, "clear": [0, 0, 0, 1],
        "effects": {"red": {"color": [1, 0, 0, 1]}, "green": {"color": [0, 1, 0, 1]}},
        "nodes": [{"position": [16, 16], "sprite": {"effect": "red", "rect": [-16, -16, 16, 16]}},
                  {"position": [8, 24], "mask": {"rect": [-8, -8, 8, 8]},
                   "children": [{"sprite": {"effect": "green", "rect": [-99, -99, 99, 99]}}]}]})");
    ASSERT_TRUE(r.built) << r.error;
    EXPECT_EQ(r.stats.models, 4u);  // red, mask clear, mask shape, green
    EXPECT_EQ(r.stats.drawCalls, 4);
    EXPECT_EQ(pixelAt(r, 4, 4), (std::array<uint8_t, 4>{0, 255, 0, 255}));   // inside the mask
    EXPECT_EQ(pixelAt(r, 28, 28), (std::array<uint8_t, 4>{255, 0, 0, 255}));  // outside it
}

TEST(RenderSceneToolTest, DocumentsThatDoNotDescribeASceneAreRefused) {
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"width": 0})", "between 1 and 4096"},
        {R"({"nodes": [{"sprite": {"effect": "missing", "rect": [0, 0, 1, 1]}}]})", "\"missing\""},
        {R"({"effects": {"e": {"color": [1, 0]}}})", "colour of four numbers"},
        {R"({"nodes": [{"position": "here"}]})", "two numbers"},
    };
    for (const auto& c : cases) {
        const Rendered r = renderDocument(c.json);
        EXPECT_FALSE(r.built) << c.json;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.json << " gave: " << r.error;
    }
    std::string deep = R"({"nodes": [)";
    for (int i = 0; i < 300; ++i) deep += R"({"children": [)";
    for (int i = 0; i < 300; ++i) deep += "]}";
    deep += "]}";
    EXPECT_NE(renderDocument(deep).error.find("deeper than 256"), std::string::npos);
}

}  // namespace
}  // namespace tools
}  // namespace kite
