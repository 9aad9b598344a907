#include <GLES3/gl3.h>

#include "tests/bindings/core/StartupFixture.h"
#include "host/gl/GLSurface.h"
#include "tests/support/ColorTarget.h"
#include "tests/support/GpuRequirement.h"

namespace {

// A headless GL context with a small framebuffer of our own, bound while scripts run.
class WebGLBindings : public StartupFixture {
protected:
    void SetUp() override {
        surface = kite::GLSurface::create(kite::GLSurface::Options{});
        KITE_REQUIRE_GPU(surface && surface->makeCurrent(), "no GL context");
        target = std::make_unique<kite::testing::ColorTarget>(kSide, kSide);
        StartupFixture::SetUp();
        run("var gl = __gl; gl.COLOR_BUFFER_BIT = 0x4000; gl.SCISSOR_TEST = 0x0C11;");
    }

    void TearDown() override {
        if (!surface) return;
        StartupFixture::TearDown();
        target.reset();
    }

    std::vector<uint8_t> pixel(int x, int y) { return surface->readPixels(x, y, 1, 1); }

    static constexpr int kSide = 8;
    std::unique_ptr<kite::GLSurface> surface;
    std::unique_ptr<kite::testing::ColorTarget> target;
};

TEST_F(WebGLBindings, ClearsTheBoundFramebuffer) {
    ASSERT_TRUE(run("gl.clearColor(1, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);"));
    EXPECT_EQ(pixel(3, 3), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST_F(WebGLBindings, ScissoredClearTouchesOnlyItsRectangle) {
    run("gl.clearColor(0, 0, 1, 1); gl.clear(gl.COLOR_BUFFER_BIT);"
        "gl.enable(gl.SCISSOR_TEST); gl.scissor(0, 0, 2, 2);"
        "gl.clearColor(0, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT); gl.disable(gl.SCISSOR_TEST);");
    EXPECT_EQ(pixel(1, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(5, 5), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST_F(WebGLBindings, BadArgumentsAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"gl.clearColor(1, 0, 0)", "wrong number of arguments: 3, was expecting 4"},
        {"gl.clearColor(1, 0, 'red', 1)", "Error processing arguments"},
        {"gl.scissor(0, 0, -1, 2)", "Error processing arguments"},
    };
    for (const auto& c : cases) {
        const std::string errors = stderrOf(c.first);
        EXPECT_NE(errors.find(c.second), std::string::npos) << c.first << ": " << errors;
    }
}

}  // namespace
