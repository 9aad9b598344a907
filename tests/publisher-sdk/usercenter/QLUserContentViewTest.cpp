/*
 * Checks the frame shared by the centre's inner pages: the title bar's layout, and that the back
 * and close buttons both slide the page out before removing it.
 */
#include <gtest/gtest.h>

#include "host/ui/UiDriver.h"
#include "publisher-sdk/usercenter/QLUserContentView.h"
#include "tests/publisher-sdk/support/FrameText.h"
#include "tests/publisher-sdk/view/SdkScreen.h"

namespace kite {
namespace sdk {
namespace {

TEST(QLUserContentViewTest, BothButtonsSlideThePageOutToTheRightAndRemoveIt) {
    for (bool viaClose : {false, true}) {
        SCOPED_TRACE(viaClose);
        // Built anew in each round, so the second button starts with a fresh window and page.
        SdkScreen screen;
        auto main = std::make_shared<host::View>(host::Rect{{67, 0}, {308, 400}});
        screen.window->addSubview(main);
        auto page = std::make_shared<QLUserContentView>(main->getBounds());
        main->addSubview(page);
        EXPECT_TRUE(page->getCloseBtn().isHidden());
        EXPECT_EQ(frameText(page->getTitleLab().getFrame()), "44,5,220,40");
        // The button ends at the right edge, 268 + 40 = 308, and the title ends at 44 + 220 = 264,
        // just before it.
        EXPECT_EQ(frameText(page->getCloseBtn().getFrame()), "268,5,40,40");
        page->getCloseBtn().setHidden(!viaClose);
        ASSERT_TRUE(host::UiDriver::tap(viaClose ? page->getCloseBtn() : page->getBackBtn()));
        // The frame jumps to its final place, one page width to the right, while the page is still
        // attached. Removal waits for the timer.
        EXPECT_EQ(page->getFrame().origin.x, 308);
        EXPECT_EQ(page->getSuperview(), main.get());
        host::HostTimers::getMain().advance(0.5);
        EXPECT_EQ(page->getSuperview(), nullptr);
    }
}

}  // namespace
}  // namespace sdk
}  // namespace kite
