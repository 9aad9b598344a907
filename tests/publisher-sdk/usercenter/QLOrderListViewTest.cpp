/*
 * Exercises the order list page: loading page by page, cancelling, copying an order id and going
 * away while a request is open. Creating the page already starts the first list request, so the
 * answer is scripted before openPage. Tests then wait for the expected number of orders, act on
 * cells and compare the page's state with the requests the SDK server recorded.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/device/Pasteboard.h"
#include "publisher-sdk/usercenter/QLOrderListView.h"
#include "tests/publisher-sdk/usercenter/UserCentrePageFixture.h"

namespace kite {
namespace sdk {
namespace {

constexpr const char* kListPath = "/v5/order_center/list";
constexpr const char* kCancelPath = "/v5/order_center/cancel";

// order(0, "1") has the id "KO0". The tests below show status "1" as unpaid and "8" as cancelled.
std::string order(int index, const char* status) {
    return "{\"order_id\":\"KO" + std::to_string(index) + "\",\"status\":\"" + status +
           "\",\"subject\":\"60 gems\",\"order_money\":\"6\",\"created_at\":\"2024-05-01 10:00\","
           "\"coupon_content\":\"\"}";
}

// total and count are independent: listAnswer(25, 10) announces 25 orders but carries 10, and the
// same ten are returned for each page requested.
std::string listAnswer(int total, int count, const char* status = "2") {
    std::string items;
    for (int i = 0; i < count; ++i) items += (i ? "," : "") + order(i, status);
    return "{\"code\":0,\"msg\":\"ok\",\"data\":{\"total\":" + std::to_string(total) + ",\"items\":[" + items + "]}}";
}

class QLOrderListViewTest : public UserCentrePageFixture {
protected:
    std::shared_ptr<QLOrderListView> openPage() {
        auto page = QLOrderListView::initWithFrame(main->getBounds());
        main->addSubview(page);
        return page;
    }
    bool waitForOrders(const QLOrderListView& page, size_t count) {
        return waitFor([&] { return page.getOrderArr().size() == count; });
    }
    static host::LoadMoreFooter::State footerState(QLOrderListView& page) {
        return page.getListTB().getLoadMoreFooter()->getState();
    }
    // The layout pass makes sure the row's cell exists. Call this again after a change instead of
    // keeping the reference, since the table may give the row another cell.
    QLOrderListCell& cell(QLOrderListView& page, int row) {
        page.getListTB().layoutIfNeeded();
        return dynamic_cast<QLOrderListCell&>(*page.getListTB().cellForRow(host::IndexPath{0, row}));
    }
};

TEST_F(QLOrderListViewTest, PagesAreRequestedUntilTheTotalIsHeld) {
    struct Case {
        int total;
        int perPage;
        int pages;
    };
    // With a total of 25 and 10 per answer, the page holds 10, 20 and then 30 orders, so it stops
    // after the third request. A total of 0 still takes one request.
    for (const Case& list : {Case{10, 10, 1}, Case{25, 10, 3}, Case{0, 0, 1}}) {
        SCOPED_TRACE(list.total);
        // Requests are counted per case below, so those of the previous case must be gone.
        fixture->control("/reset");
        scriptSdk(kListPath, 200, listAnswer(list.total, list.perPage), "application/json");
        auto page = openPage();
        for (int loaded = 1; loaded <= list.pages; ++loaded) {
            // For the empty list this is true at once, before the answer; the wait for the footer
            // below is what covers that case.
            ASSERT_TRUE(waitForOrders(*page, static_cast<size_t>(loaded * list.perPage)));
            if (loaded < list.pages) {
                // While more is to come, the current page is the next one to request. After the
                // last answer it stays there: 3 for the total of 25.
                EXPECT_EQ(page->getCurrentPage(), loaded + 1);
                EXPECT_EQ(footerState(*page), host::LoadMoreFooter::State::Idle);
                host::UiDriver::scrollToEnd(page->getListTB());
                EXPECT_EQ(footerState(*page), host::LoadMoreFooter::State::Refreshing);
            }
        }
        ASSERT_TRUE(waitFor([&] { return footerState(*page) == host::LoadMoreFooter::State::NoMoreData; }));
        EXPECT_EQ(page->getCurrentPage(), list.pages);
        // Scrolling once more at the end must not send another request, which the exact count
        // below would reveal.
        host::UiDriver::scrollToEnd(page->getListTB());
        const ValueVector requests = requestsOf(false, kListPath);
        ASSERT_EQ(requests.size(), static_cast<size_t>(list.pages));
        for (int i = 0; i < list.pages; ++i) {
            const ValueMap& params = requests[static_cast<size_t>(i)].getMap().at("params").getMap();
            EXPECT_EQ(params.at("page").toString(), std::to_string(i + 1));
            EXPECT_EQ(params.at("page_size").toString(), "10");
        }
        // The repeated orders are all kept, so 3 pages of 10 give 30 rows although the total is
        // 25.
        EXPECT_EQ(page->getListTB().numberOfRows(0), list.pages * list.perPage);
        page->removeFromSuperview();
    }
}

// Tries a refusal, a broken answer and a success in turn on one order. Only the last may change
// the stored status, and with it the row's height, label and button.
TEST_F(QLOrderListViewTest, CancellingAnUnpaidOrderTurnsItsRowIntoACancelledOne) {
    scriptSdk(kListPath, 200, listAnswer(1, 1, "1"), "application/json");
    auto page = openPage();
    ASSERT_TRUE(waitForOrders(*page, 1));
    EXPECT_EQ(page->getListTB().rectForRow(host::IndexPath{0, 0}).size.height, 162);
    EXPECT_EQ(cell(*page, 0).getStatusLab().getText(), "未支付");
    EXPECT_FALSE(cell(*page, 0).getCancelBtn().isHidden());

    // A refusal shows the server's words, a transport failure the timeout; the order stays unpaid.
    scriptSdk(kCancelPath, 200, "{\"code\":3,\"msg\":\"already shipped\"}", "application/json");
    host::UiDriver::tap(cell(*page, 0).getCancelBtn());
    EXPECT_TRUE(waitForToast("already shipped"));
    scriptSdk(kCancelPath, 502, "<html>bad gateway</html>", "text/html");
    host::UiDriver::tap(cell(*page, 0).getCancelBtn());
    EXPECT_TRUE(waitForToast("网络超时"));
    EXPECT_EQ(page->getOrderArr()[0]->status, "1");

    scriptSdk(kCancelPath, 200, "{\"code\":0,\"msg\":\"ok\"}", "application/json");
    host::UiDriver::tap(cell(*page, 0).getCancelBtn());
    EXPECT_TRUE(waitForToast("取消成功"));
    EXPECT_EQ(page->getOrderArr()[0]->status, "8");
    // The row shrinks from 162 to 129 once the cancel button is hidden.
    EXPECT_EQ(page->getListTB().rectForRow(host::IndexPath{0, 0}).size.height, 129);
    EXPECT_EQ(cell(*page, 0).getStatusLab().getText(), "已取消");
    EXPECT_TRUE(cell(*page, 0).getCancelBtn().isHidden());
    const ValueVector cancels = requestsOf(false, kCancelPath);
    // Each tap sent its own request, including the two that failed.
    ASSERT_EQ(cancels.size(), 3u);
    EXPECT_EQ(cancels[2].getMap().at("params").getMap().at("order_id").toString(), "KO0");
    // The row was changed in place; the list was not requested again.
    EXPECT_EQ(requestsOf(false, kListPath).size(), 1u);
}

// The page is destroyed right after it was created, while its first request is still under way.
TEST_F(QLOrderListViewTest, AnAnswerAfterThePageWentChangesNothing) {
    auto page = QLOrderListView::initWithFrame(main->getBounds());
    std::weak_ptr<QLOrderListView> weak = page;
    page.reset();
    // Nothing the request holds keeps the page.
    EXPECT_TRUE(weak.expired());
    ASSERT_TRUE(waitFor([&] { return requestsOf(false, kListPath).size() == 1; }));
    // Runs what is left on the main loop, so that a late answer is handled with the page already
    // gone.
    pump().settle();
}

TEST_F(QLOrderListViewTest, CopyPutsTheIdOnThePasteboardAndSaysSoEveryTime) {
    scriptSdk(kListPath, 200, listAnswer(1, 1), "application/json");
    auto page = openPage();
    ASSERT_TRUE(waitForOrders(*page, 1));
    // Other text is put there first, so finding the id proves that the tap copied it.
    host::Pasteboard::getGeneral().setString("something else");
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        host::UiDriver::tap(cell(*page, 0).getCopyBtn());
        EXPECT_EQ(host::Pasteboard::getGeneral().getString(), "KO0");
        EXPECT_TRUE(toastShows("KO0已复制"));
        // Lets the toast run out, so the second round cannot pass on the one left from the first.
        advance(3.0);
    }
    EXPECT_EQ(cell(*page, 0).getMoneyLab().getText(), "合计:¥6");
}

}  // namespace
}  // namespace sdk
}  // namespace kite
