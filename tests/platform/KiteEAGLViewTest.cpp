/*
 * Tests the GL view in two parts. The first covers its framebuffer: a view is created with a
 * context but gets its storage in layoutSubviews, so most tests lay it out and then check isReady,
 * the attachments or the pixels. The second sends touches to a view that is never laid out and
 * follows which slots are taken through the bit mask from getTouchIds.
 */
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <memory>
#include <vector>

#include "host/app/HostApplication.h"
#include "host/ui/Touch.h"
#include "platform/KiteEAGLView.h"

namespace kite {
namespace {

// Sizes are in points; the backing store is larger by the view's content scale factor.
std::shared_ptr<KiteEAGLView> makeView(uint32_t depthFormat, const host::Size& size = host::Size{40, 30}) {
    return KiteEAGLView::viewWithFrame(host::Rect{host::Point{}, size}, "RGBA8", depthFormat, false, nullptr, false,
                                       0);
}

// Returns GL_NONE when no stencil is attached. The view's framebuffer stays bound afterwards.
GLint stencilAttachment(const KiteEAGLView& view) {
    glBindFramebuffer(GL_FRAMEBUFFER, view.getDefaultFramebuffer());
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    return type;
}

TEST(KiteEAGLViewTest, IsReadyOnlyAfterLayoutGaveItStorage) {
    auto view = makeView(KiteEAGLView::kGLDepth24Stencil8);
    ASSERT_NE(view->getContext(), nullptr);
    EXPECT_FALSE(view->isReady());
    view->layoutSubviews();
    EXPECT_TRUE(view->isReady());
    EXPECT_EQ(view->getBackingWidth(), static_cast<int>(40 * view->getContentScaleFactor()));
}

// Both formats give a complete framebuffer, so isReady cannot tell them apart and the stencil
// attachment has to be queried.
TEST(KiteEAGLViewTest, PackedDepthStencilIsAttachedAsBothDepthAndStencil) {
    auto packed = makeView(KiteEAGLView::kGLDepth24Stencil8);
    packed->layoutSubviews();
    EXPECT_EQ(stencilAttachment(*packed), GL_RENDERBUFFER);
    auto depthOnly = makeView(KiteEAGLView::kGLDepth24);
    depthOnly->layoutSubviews();
    EXPECT_TRUE(depthOnly->isReady());
    EXPECT_EQ(stencilAttachment(*depthOnly), GL_NONE);
}

TEST(KiteEAGLViewTest, AnIncompleteFramebufferLeavesTheViewNotReady) {
    // The unsized depth-stencil format gives the depth buffer no storage on OpenGL ES 3.
    auto view = makeView(KiteEAGLView::kGLDepthStencil);
    // Capturing starts before the layout, because the message is written during it.
    testing::internal::CaptureStderr();
    view->layoutSubviews();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(view->isReady());
    EXPECT_NE(log.find("Failed to make complete framebuffer object 0x"), std::string::npos) << log;
}

// Here allocating the storage itself fails, with a different message from that of an incomplete
// framebuffer.
TEST(KiteEAGLViewTest, AViewWithoutAreaFailsItsStorage) {
    auto view = makeView(KiteEAGLView::kGLDepth24, host::Size{0, 0});
    testing::internal::CaptureStderr();
    view->layoutSubviews();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("failed to call context"), std::string::npos);
    EXPECT_FALSE(view->isReady());
}

// The first pixel must come back as opaque red after the swap, with four bytes per pixel in the
// order red, green, blue, alpha.
TEST(KiteEAGLViewTest, ThePresentedFrameCanBeReadBack) {
    auto view = makeView(KiteEAGLView::kGLDepth24Stencil8, host::Size{4, 2});
    view->layoutSubviews();
    glBindFramebuffer(GL_FRAMEBUFFER, view->getDefaultFramebuffer());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    view->swapBuffers();
    const std::vector<uint8_t> pixels = view->readPresentedPixels();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(view->getBackingWidth() * view->getBackingHeight() * 4));
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[3], 255);
}

// Touches: slots are observed through the occupied-slot mask.
class TouchSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = makeView(0);
        // Twelve fingers are more than the view has slots for, which the dropped event test needs.
        for (int i = 0; i < 12; ++i) fingers.push_back(std::make_unique<host::Touch>(i, view.get(), host::Point{1, 2}));
    }
    host::View::TouchSet set(std::initializer_list<int> ids) {
        host::View::TouchSet touches;
        for (int id : ids) touches.push_back(fingers[id].get());
        return touches;
    }

    // Declared before fingers, so that it is destroyed after the touches that point to it.
    std::shared_ptr<KiteEAGLView> view;
    std::vector<std::unique_ptr<host::Touch>> fingers;
};

// Bit n of the mask stands for slot n. Fingers 0 and 1 give 0b11; lifting finger 0 leaves 0b10;
// finger 2 then takes the free slot 0 and not slot 2, giving 0b11 again.
TEST_F(TouchSlotTest, SlotsAreReusedLowestFirst) {
    view->touchesBegan(set({0, 1}));
    EXPECT_EQ(view->getTouchIds(), 0b11u);
    view->touchesEnded(set({0}));
    EXPECT_EQ(view->getTouchIds(), 0b10u);
    view->touchesBegan(set({2}));
    EXPECT_EQ(view->getTouchIds(), 0b11u);
    view->touchesCancelled(set({1, 2}));
    EXPECT_EQ(view->getTouchIds(), 0u);
}

TEST_F(TouchSlotTest, ADroppedBeganEventGivesBackTheSlotsItTook) {
    view->touchesBegan(set({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(view->getTouchIds(), 0x1FFu);
    // The tenth and an eleventh finger land together: no slot for the eleventh, so the
    // whole event is dropped, and the tenth must not keep a slot script never heard of.
    view->touchesBegan(set({9, 10}));
    EXPECT_EQ(view->getTouchIds(), 0x1FFu);
    // Fingers 9 and 10 hold no slot, so ending them with the others must be harmless and leave the
    // mask empty.
    view->touchesEnded(set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(view->getTouchIds(), 0u);
}

// Finger 5 never began, so neither its move nor its end may take or free a slot, and finger 0
// keeps slot 0.
TEST_F(TouchSlotTest, MovesOfFingersWithoutASlotAreIgnored) {
    view->touchesBegan(set({0}));
    view->touchesMoved(set({0, 5}));
    view->touchesEnded(set({5}));
    EXPECT_EQ(view->getTouchIds(), 0b1u);
}

// The touch goes to the handler alone: it is called once and no slot is taken, so no end is needed
// to free one.
TEST_F(TouchSlotTest, ATouchWhileTouchesArePreventedClosesTheInputBoxInstead) {
    int closed = 0;
    view->setPreventedTouchHandler([&closed] { ++closed; });
    view->setPreventTouchEvent(true);
    view->touchesBegan(set({0}));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(view->getTouchIds(), 0u);
}

TEST(KiteEAGLViewLayoutTest, LayoutInTheBackgroundDoesNothing) {
    host::HostApplication& application = host::HostApplication::getShared();
    struct Quiet : host::ApplicationDelegate {
        bool applicationDidFinishLaunchingWithOptions(host::HostApplication&, const host::RuntimeValue&) override {
            return true;
        }
    } delegate;
    // The host application is shared, so it is reset before the launch and again at the end. The
    // last reset also comes while the local delegate is still alive.
    application.reset();
    application.launch(delegate);
    application.enterBackground();
    auto view = makeView(KiteEAGLView::kGLDepth24);
    view->layoutSubviews();
    EXPECT_FALSE(view->isReady());
    application.reset();
}

}  // namespace
}  // namespace kite
