/*
 * Takes an image picker through its whole life: presented over a root controller, handed a picture
 * by the UI driver, and dismissed by its delegate. Time comes from HostTimers, which the test
 * moves by hand, so the animated presentation completes without real waiting. The timers are
 * shared by the process and are therefore reset at the start and at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/app/HostTimers.h"
#include <cairo.h>

#include "host/ui/ImagePickerController.h"
#include "host/ui/UiDriver.h"
#include "host/ui/ViewSelector.h"
#include "host/ui/Window.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace host {
namespace {

TEST(ViewControllerTest, APickerPresentedOverTheGameHandsThePickedPictureToItsDelegate) {
    HostTimers::getMain().reset();
    Window window(Rect{{0, 0}, {375, 667}});
    window.makeKeyAndVisible();
    auto root = std::make_shared<ViewController>();
    window.setRootViewController(root);
    auto picker = std::make_shared<ImagePickerController>();
    std::shared_ptr<Image> picked;
    picker->setDelegate(ImagePickerController::Delegate{
        [&picked](ImagePickerController& p, const std::shared_ptr<Image>& image) {
            picked = image;
            // The delegate closes the picker from inside the callback, so the picker has to cope
            // with being dismissed while it is still delivering.
            p.dismissViewController(true);
        },
        nullptr});
    bool presented = false;
    root->presentViewController(picker, true, [&presented] { presented = true; });
    EXPECT_EQ(root->getPresentedViewController(), picker);
    EXPECT_EQ(picker->getPresentingViewController(), root.get());
    // A second presentation while one is shown is refused.
    root->presentViewController(std::make_shared<ViewController>(), false);
    // The root's view and the picker's; a presentation that was not refused would have added a
    // third.
    EXPECT_EQ(window.getSubviews().size(), 2u);
    HostTimers::getMain().advance(ViewController::kPresentationDuration);
    EXPECT_TRUE(presented);

    const std::string folder = kite::testing::makeScratchFolder("kite-picker");
    const std::string file = folder + "/photo.png";
    // The picture is blank; its width of 8 pixels is what identifies it later.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 6);
    Image::fromSurface(surface, 1.0)->writePng(file);
    cairo_surface_destroy(surface);
    View* view = ViewSelector::parse("UIImagePickerController")->findIn({&window});
    ASSERT_NE(view, nullptr);
    // A missing file and a view that is no picker are both refused, and neither may use up the
    // picker, since the real pick follows.
    EXPECT_FALSE(UiDriver::pickPhoto(*view, folder + "/missing.png"));
    EXPECT_FALSE(UiDriver::pickPhoto(*window.getRootView(), file));
    ASSERT_TRUE(UiDriver::pickPhoto(*view, file));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->getPixelWidth(), 8);
    EXPECT_EQ(root->getPresentedViewController(), nullptr);
    EXPECT_EQ(ImagePickerController::getShown(), nullptr);
    // The file goes first, because std::remove deletes a folder only when it is empty.
    std::remove(file.c_str());
    std::remove(folder.c_str());
    HostTimers::getMain().reset();
}

}  // namespace
}  // namespace host
}  // namespace kite
