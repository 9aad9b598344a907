/*
 * Draws host views over an offscreen GL framebuffer and reads pixels back to check the result. The
 * framebuffer has 200 x 160 pixels for a screen of 100 x 80 points, so one point covers 2 x 2
 * pixels. The overlay is called with only the game's view, then with a card added, then with the
 * card recoloured. Its upload counter tells a frame that reuses the last picture from one that had
 * to upload again.
 */
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <memory>

#include "host/device/Screen.h"
#include "host/gl/GLSurface.h"
#include "host/ui/Window.h"
#include "platform/ViewOverlay.h"
#include "tests/support/GpuRequirement.h"

namespace kite {
namespace {

struct Rgba {
    int r, g, b, a;
};

// GL counts rows from the bottom, so the row is flipped: with a height of 160, row 40 from the top
// is read as row 119. The caller must have bound the framebuffer for reading.
Rgba readAt(int x, int yFromTop, int height) {
    uint8_t p[4] = {};
    glReadPixels(x, height - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba{p[0], p[1], p[2], p[3]};
}

TEST(ViewOverlayTest, DrawsTheViewsAboveTheGameOverItsFrameAndLeavesTheGlStateAlone) {
    const host::Size screenBefore = host::Screen::getMain().getBounds().size;
    host::Screen::getMain().setSize(host::Size{100, 80});
    GLSurface::Options options;
    options.width = 200;
    options.height = 160;
    auto surface = GLSurface::create(options);
    KITE_REQUIRE_GPU(surface && surface->makeCurrent(), "no GL context");
    GLuint colour = 0, framebuffer = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 200, 160);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    host::Window window(host::Rect{{0, 0}, {100, 80}});
    window.addSubview(std::make_shared<host::View>(window.getBounds()));  // the game's view
    window.makeKeyAndVisible();
    ViewOverlay& overlay = ViewOverlay::getShared();
    // The overlay is shared, so uploads are counted from its present value and not from zero.
    const uint64_t uploads = overlay.getUploadCount();
    // Only the game: nothing is drawn or uploaded.
    overlay.drawOver(framebuffer, 200, 160);
    EXPECT_EQ(overlay.getUploadCount(), uploads);

    auto card = std::make_shared<host::View>(host::Rect{{10, 10}, {40, 20}});
    card->setBackgroundColor(host::Color{1, 0, 0, 1});
    window.addSubview(card);
    // Blending off and an odd viewport are set right before drawing, so the checks below can tell
    // whether the overlay put both back.
    glDisable(GL_BLEND);
    glViewport(0, 0, 7, 7);
    overlay.drawOver(framebuffer, 200, 160);
    overlay.drawOver(framebuffer, 200, 160);
    EXPECT_EQ(overlay.getUploadCount(), uploads + 1);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 7);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Pixel (60, 40) is point (30, 20), inside the card, which spans 10 to 50 across and 10 to 30
    // down. Pixel (150, 120) is point (75, 60), where the blue of the clear must remain.
    const Rgba inside = readAt(60, 40, 160);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.b, 0);
    const Rgba outside = readAt(150, 120, 160);
    EXPECT_EQ(outside.r, 0);
    EXPECT_EQ(outside.b, 255);
    // A change of the tree is drawn again.
    card->setBackgroundColor(host::Color{0, 1, 0, 1});
    overlay.drawOver(framebuffer, 200, 160);
    EXPECT_EQ(overlay.getUploadCount(), uploads + 2);
    EXPECT_EQ(readAt(60, 40, 160).g, 255);
    overlay.release();
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    host::Screen::getMain().setSize(screenBefore);
}

}  // namespace
}  // namespace kite
