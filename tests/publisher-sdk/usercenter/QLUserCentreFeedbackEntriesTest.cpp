/*
 * Walks from the user centre's entries into the order list, the feedback list and the page for
 * writing feedback, and checks slides, requests and the lift for the keyboard. Pages are stacked
 * as subviews: the lists lie on the centre page, and the write page lies on the feedback list.
 * Each step needs the clock moved on before the next tap, because pages slide in and out over
 * time. The view manager owns the centre, and the helpers fetch it again on each call.
 */
#include <gtest/gtest.h>

#include "host/device/HostDevice.h"
#include "host/ui/Keyboard.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/usercenter/QLAddFeedbackView.h"
#include "publisher-sdk/usercenter/QLOrderListView.h"
#include "publisher-sdk/usercenter/QLServiceListView.h"
#include "publisher-sdk/usercenter/QLUserCenterNavigationView.h"
#include "publisher-sdk/usercenter/QLUserCenterView.h"
#include "tests/publisher-sdk/usercenter/UserCentrePageFixture.h"

namespace kite {
namespace sdk {
namespace {

// The user centre of a player with a phone number, shown by the view manager.
class QLUserCentreFeedbackEntriesTest : public UserCentrePageFixture {
protected:
    void SetUp() override {
        UserCentrePageFixture::SetUp();
        QLUserInfo::instance().setPhoneNumber(std::string("13900000000"));
    }
    void TearDown() override {
        // The keyboard test ends in landscape, and a failed check can leave the keyboard up. Both
        // are shared by the process, so they are reset, and the clock lets the hiding finish
        // before the base class destroys the manager.
        host::HostDevice::getInstance().setStatusBarOrientation(host::HostDevice::kOrientationPortrait);
        host::Keyboard::getShared().hide();
        advance(1.0);
        QLUserInfo::instance().setPhoneNumber(std::nullopt);
        UserCentrePageFixture::TearDown();
    }
    QLUserCenterView& centre() { return QLUIManager::shareIns()->userNavView()->getCenterView(); }
    template <typename Page>
    Page* topPage() {
        // The last subview is the topmost one. The result is null when there is no subview or when
        // the top one is of another type.
        return centre().getSubviews().empty() ? nullptr : dynamic_cast<Page*>(centre().getSubviews().back().get());
    }
    bool tapEntry(int tag) {
        // The tag is searched in the entry panel only, so a view with the same tag on an open page
        // is not hit. A missing entry gives false.
        host::View* entry = centre().getEntryPanel().viewWithTag(tag);
        return entry != nullptr && host::UiDriver::tap(*entry);
    }
    // The feedback list, then its write page, from the entries.
    QLAddFeedbackView* openWritePage() {
        QLUIManager::shareIns()->showUserCenterInfoView(false);
        advance(0.5);
        // EXPECT is used because the ASSERT macros need a function that returns void. A failure
        // shows up as a null result, which callers must check.
        EXPECT_TRUE(tapEntry(QLUserCenterView::kFeedbackTag));
        advance(0.5);
        QLServiceListView* list = topPage<QLServiceListView>();
        if (list == nullptr) return nullptr;
        host::UiDriver::tap(list->getAddButton());
        advance(0.5);
        // The write page is added to the feedback list and not to the centre page, so topPage()
        // would still find the list.
        return list->getSubviews().empty() ? nullptr
                                           : dynamic_cast<QLAddFeedbackView*>(list->getSubviews().back().get());
    }
};

TEST_F(QLUserCentreFeedbackEntriesTest, TheOrderAndFeedbackEntriesSlideTheirPagesIn) {
    QLUIManager::shareIns()->showUserCenterInfoView(false);
    advance(0.5);
    ASSERT_TRUE(tapEntry(QLUserCenterView::kOrderCentreTag));
    // The page is in place right after the tap, but it reaches x 0 only when the slide has ended.
    QLOrderListView* orders = topPage<QLOrderListView>();
    ASSERT_NE(orders, nullptr);
    advance(0.5);
    EXPECT_EQ(orders->getFrame().origin.x, 0);
    EXPECT_TRUE(waitFor([&] { return requestsOf(false, "/v5/order_center/list").size() == 1; }));
    host::UiDriver::tap(orders->getBackBtn());
    // The order list must have slid out before the next tap, or it would still lie on the centre
    // page.
    advance(0.5);
    ASSERT_TRUE(tapEntry(QLUserCenterView::kFeedbackTag));
    ASSERT_NE(topPage<QLServiceListView>(), nullptr);
    advance(0.5);
    // Its back button has the unread state fetched again.
    const size_t checks = requestsOf(true, "/sdk/user/center").size();
    host::UiDriver::tap(topPage<QLServiceListView>()->getBackBtn());
    EXPECT_TRUE(waitFor([&] { return requestsOf(true, "/sdk/user/center").size() > checks; }));
}

// Opening with true shows the feedback list at x 0 without any time passing, so there is no slide.
// A second request while the list is open must leave the number of subviews as it is.
TEST_F(QLUserCentreFeedbackEntriesTest, TheFacadesFeedbackRequestOpensOneListAtOnce) {
    QLUIManager::shareIns()->showUserCenterInfoView(true);
    QLServiceListView* list = topPage<QLServiceListView>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getFrame().origin.x, 0);
    const size_t pages = centre().getSubviews().size();
    centre().directShowFeedback();
    EXPECT_EQ(centre().getSubviews().size(), pages);
}

TEST_F(QLUserCentreFeedbackEntriesTest, TheKeyboardLiftsTheUserCentreInPortraitOnly) {
    struct Case {
        int orientation;
        double lift;
    };
    for (const Case& held : {Case{host::HostDevice::kOrientationPortrait, -150},
                             Case{host::HostDevice::kOrientationLandscapeLeft, 0}}) {
        SCOPED_TRACE(held.orientation);
        // The orientation is set before the centre opens, and closeAllView() at the end of each
        // round makes the next round open a new one.
        host::HostDevice::getInstance().setStatusBarOrientation(held.orientation);
        QLAddFeedbackView* page = openWritePage();
        ASSERT_NE(page, nullptr);
        auto& navigation = *QLUIManager::shareIns()->userNavView();
        // The resting height is read from the view, so the check holds for either orientation:
        // portrait must end at rest - 150, landscape at rest.
        const double rest = navigation.getStartY();
        ASSERT_TRUE(page->getInfoTX().becomeFirstResponder());
        advance(host::Keyboard::kAnimationDuration + 0.5);
        EXPECT_EQ(navigation.getMoveView().getFrame().origin.y, rest + held.lift);
        page->getInfoTX().resignFirstResponder();
        advance(1.0);
        EXPECT_EQ(navigation.getMoveView().getFrame().origin.y, rest);
        QLUIManager::shareIns()->closeAllView();
    }
}

}  // namespace
}  // namespace sdk
}  // namespace kite
