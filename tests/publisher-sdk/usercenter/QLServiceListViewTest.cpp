/*
 * Covers the list of a player's feedback questions: the empty state, paging, the unread dot, and
 * the pages opened from it for reading and writing. As with the order list, creating the page
 * sends the first request, so its answer is scripted beforehand. The server's more flag, not a
 * total, decides whether scrolling loads again. Request bodies recorded by the user centre confirm
 * which page was asked for.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/ui/TextView.h"
#include "publisher-sdk/usercenter/QLAddFeedbackView.h"
#include "publisher-sdk/usercenter/QLFeedDetailView.h"
#include "publisher-sdk/usercenter/QLServiceCell.h"
#include "publisher-sdk/usercenter/QLServiceListView.h"
#include "tests/publisher-sdk/usercenter/UserCentrePageFixture.h"

namespace kite {
namespace sdk {
namespace {

constexpr const char* kListPath = "/sdk/feedback/list";

// Ids start at 100 and only the first entry can be unread: listAnswer(false, 2, 1) gives 100 with
// has_unread 1 and 101 with 0.
std::string listAnswer(bool more, int count, int unreadFirst = 0) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        list += std::string(i ? "," : "") + "{\"id\":" + std::to_string(100 + i) + ",\"content\":\"question " +
                std::to_string(i) + "\",\"created_at\":\"2024-05-01\",\"has_unread\":" +
                std::to_string(i == 0 ? unreadFirst : 0) + "}";
    }
    return std::string("{\"code\":0,\"msg\":\"ok\",\"data\":{\"more\":") + (more ? "true" : "false") + ",\"list\":[" +
           list + "]}}";
}

class QLServiceListViewTest : public UserCentrePageFixture {
protected:
    std::shared_ptr<QLServiceListView> openList() {
        auto page = QLServiceListView::initWithFrame(main->getBounds());
        main->addSubview(page);
        return page;
    }
    // The index is not checked, so the caller first waits until that many list requests were made.
    ValueMap listRequest(size_t index) { return requestsOf(true, kListPath)[index].getMap().at("json").getMap(); }
    // Null when the row's cell is missing or of another class; the layout pass comes first so that
    // visible rows have cells.
    static QLServiceCell* cell(QLServiceListView& page, int row) {
        page.getListTB().layoutIfNeeded();
        return dynamic_cast<QLServiceCell*>(page.getListTB().cellForRow(host::IndexPath{0, row}));
    }
};

TEST_F(QLServiceListViewTest, NoFeedbackShowsTheEmptyViewAndNoMorePages) {
    scriptUserCentre(kListPath, 200, listAnswer(false, 0), "application/json");
    auto page = openList();
    // Before the answer neither the list nor the empty view is shown, so an empty page does not
    // claim there is no feedback too early.
    EXPECT_TRUE(page->getNoInfoView().isHidden());
    EXPECT_TRUE(page->getListTB().isHidden());
    ASSERT_TRUE(waitFor([&] { return !page->getNoInfoView().isHidden(); }));
    EXPECT_TRUE(page->getListTB().isHidden());
    EXPECT_EQ(page->getListTB().getLoadMoreFooter()->getState(), host::LoadMoreFooter::State::NoMoreData);
    EXPECT_EQ(listRequest(0).at("current_page").toString(), "1");
}

TEST_F(QLServiceListViewTest, AFullPageWithMoreMakesTheNextPageTheOneScrollingAsksFor) {
    scriptUserCentre(kListPath, 200, listAnswer(true, 10), "application/json");
    auto page = openList();
    ASSERT_TRUE(waitFor([&] { return page->getQuestionArr().size() == 10; }));
    EXPECT_FALSE(page->getListTB().isHidden());
    EXPECT_TRUE(page->getNoInfoView().isHidden());
    EXPECT_EQ(page->getListTB().numberOfRows(0), 10);
    // Ten entries with more to come move the current page from 1 to 2, ready for the next request.
    EXPECT_EQ(page->getCurrentPage(), 2);
    // Scripted before the scroll, because scrolling to the end is what sends the second request.
    scriptUserCentre(kListPath, 200, listAnswer(false, 3), "application/json");
    host::UiDriver::scrollToEnd(page->getListTB());
    ASSERT_TRUE(waitFor([&] { return page->getQuestionArr().size() == 13; }));
    EXPECT_EQ(listRequest(1).at("current_page").toString(), "2");
    EXPECT_EQ(listRequest(1).at("page_size").toString(), "10");
    // The last page does not advance the number, so it stays at 2 with 10 + 3 = 13 questions held.
    EXPECT_EQ(page->getCurrentPage(), 2);
}

TEST_F(QLServiceListViewTest, AnOpenedQuestionLosesItsDotForGood) {
    scriptUserCentre(kListPath, 200, listAnswer(false, 2, 1), "application/json");
    auto page = openList();
    ASSERT_TRUE(waitFor([&] { return page->getQuestionArr().size() == 2; }));
    ASSERT_NE(cell(*page, 0), nullptr);
    EXPECT_FALSE(cell(*page, 0)->getRotView().isHidden());
    EXPECT_TRUE(cell(*page, 1)->getRotView().isHidden());
    ASSERT_TRUE(host::UiDriver::tap(*cell(*page, 0)));
    EXPECT_TRUE(cell(*page, 0)->getRotView().isHidden());
    // The detail page is added on top of the list, which makes it the last subview.
    auto* detail = dynamic_cast<QLFeedDetailView*>(page->getSubviews().back().get());
    ASSERT_NE(detail, nullptr);
    advance(0.5);
    ASSERT_TRUE(waitFor([&] { return requestsOf(true, "/sdk/feedback/info").size() == 1; }));
    // Row 0 carries id 100, the first id listAnswer hands out.
    EXPECT_EQ(requestsOf(true, "/sdk/feedback/info")[0].getMap().at("json").getMap().at("question_id").toInt(), 100);
    host::UiDriver::tap(detail->getBackBtn());
    advance(0.5);
    EXPECT_EQ(page->getSubviews().back()->getClassName() == "QLFeedDetailView", false);
    // Reloading fills the cells from the stored questions again. The dot staying hidden shows that
    // the question itself was marked, not just the cell that was tapped.
    page->getListTB().reloadData();
    EXPECT_TRUE(cell(*page, 0)->getRotView().isHidden());
    // No second list request was made, so the change did not come from the server.
    EXPECT_EQ(requestsOf(true, kListPath).size(), 1u);
}

TEST_F(QLServiceListViewTest, ASubmissionStartsTheListAgainAtPageOne) {
    scriptUserCentre(kListPath, 200, listAnswer(false, 1), "application/json");
    auto page = openList();
    ASSERT_TRUE(waitFor([&] { return page->getQuestionArr().size() == 1; }));
    EXPECT_EQ(page->getListTB().getLoadMoreFooter()->getState(), host::LoadMoreFooter::State::NoMoreData);
    ASSERT_TRUE(host::UiDriver::tap(page->getAddButton()));
    auto writer = std::dynamic_pointer_cast<QLAddFeedbackView>(page->getSubviews().back());
    ASSERT_NE(writer, nullptr);
    // Gives the writing page time to finish opening before its controls are used.
    advance(0.5);
    // The new answer has to be in place before submitting, since the successful submission
    // triggers the reload.
    scriptUserCentre(kListPath, 200, listAnswer(true, 10), "application/json");
    host::UiDriver::type(writer->getInfoTX(), "It crashes.");
    host::UiDriver::tap(writer->getSubmitButton());
    // Ten and not eleven: the reload replaces the one question held before instead of adding to
    // it.
    ASSERT_TRUE(waitFor([&] { return page->getQuestionArr().size() == 10; }));
    EXPECT_EQ(listRequest(1).at("current_page").toString(), "1");
    EXPECT_EQ(page->getCurrentPage(), 2);
    // The list said "no more" before; now that it has more, scrolling loads again.
    EXPECT_EQ(page->getListTB().getLoadMoreFooter()->getState(), host::LoadMoreFooter::State::Idle);
}

// The request begins when the page is created and must hold no strong reference to it, so the page
// goes with the test's last pointer. Settling the loop then lets the answer find no page.
TEST_F(QLServiceListViewTest, NothingTheRequestHoldsKeepsThePage) {
    auto page = QLServiceListView::initWithFrame(main->getBounds());
    std::weak_ptr<QLServiceListView> weak = page;
    page.reset();
    EXPECT_TRUE(weak.expired());
    ASSERT_TRUE(waitFor([&] { return requestsOf(true, kListPath).size() == 1; }));
    pump().settle();
}

TEST_F(QLServiceListViewTest, BackClosesThePageBeforeTellingTheOpener) {
    auto page = openList();
    std::vector<double> seen;
    // The callback records where the page is at that moment, which reveals the order of closing
    // and telling.
    page->setBackCb([&] { seen.push_back(page->getFrame().origin.x); });
    host::UiDriver::tap(page->getBackBtn());
    ASSERT_EQ(seen.size(), 1u);
    // The frame already stands at 308 when the callback runs, so closing has begun; the page
    // leaves its superview only after the time has passed.
    EXPECT_EQ(seen[0], 308);
    advance(0.5);
    EXPECT_EQ(page->getSuperview(), nullptr);
    // Without a callback the page only closes.
    auto other = openList();
    host::UiDriver::tap(other->getBackBtn());
    advance(0.5);
    EXPECT_EQ(other->getSuperview(), nullptr);
}

}  // namespace
}  // namespace sdk
}  // namespace kite
