/*
 * Checks how the feedback detail page turns the server's answer into table rows. Each test scripts
 * the info answer, opens a page on the window and asks for question 11, then compares row heights,
 * cells and texts. The question is row 0 and the answers follow it. Expected heights are built
 * from measured text plus fixed margins and picture rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "publisher-sdk/usercenter/QLFeedAnswerCell.h"
#include "publisher-sdk/usercenter/QLFeedDetailView.h"
#include "publisher-sdk/usercenter/QLFeedQuestionCell.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "tests/publisher-sdk/support/FrameText.h"
#include "tests/publisher-sdk/usercenter/UserCentrePageFixture.h"

namespace kite {
namespace sdk {
namespace {

constexpr const char* kInfoPath = "/sdk/feedback/info";
const char* const kText = "The order I paid for yesterday has not arrived in the game yet, what can I do?";

// Measures with 12 point type at a width of 320, the text width the page reports, and rounds up.
// The expected heights thus follow the font metrics instead of fixed numbers.
double laidOut(const std::string& text) {
    return std::ceil(QLStringUtils::heightForStringWithFontSize(text, host::Font::systemFont(12), 320));
}

// Builds the question's JSON with the given number of picture addresses: 2 gives p0.jpg and
// p1.jpg, 0 an empty list.
std::string question(int pictures) {
    std::string images;
    for (int i = 0; i < pictures; ++i) images += std::string(i ? "," : "") + "\"https://uc.kite.test/p" + std::to_string(i) + ".jpg\"";
    return std::string("{\"id\":11,\"content\":\"") + kText + "\",\"created_at\":\"2024-05-01 10:00\",\"images\":[" +
           images + "]}";
}

class QLFeedDetailViewTest : public UserCentrePageFixture {
protected:
    // The answer is scripted before the request goes out. Waiting for the question and then laying
    // out the table makes rows and cells available to the caller. Data without a question would
    // make the wait fail.
    std::shared_ptr<QLFeedDetailView> openDetail(const std::string& data) {
        scriptUserCentre(kInfoPath, 200, "{\"code\":0,\"msg\":\"ok\",\"data\":" + data + "}", "application/json");
        auto page = QLFeedDetailView::initWithFrame(host::Rect{{0, 0}, {372, 400}});
        screen.window->addSubview(page);
        page->getFeedDetailInfoWithQuestionId(11);
        EXPECT_TRUE(waitFor([&] { return page->getQuestion() != nullptr; }));
        page->getDetailTB().layoutIfNeeded();
        return page;
    }
    static double rowHeight(QLFeedDetailView& page, int row) {
        return page.getDetailTB().rectForRow(host::IndexPath{0, row}).size.height;
    }
};

TEST_F(QLFeedDetailViewTest, TheQuestionRowGrowsByTheTextAndOneGridRowPerThreePictures) {
    struct Case {
        int pictures;
        double grid;
    };
    // widImage per grid row, 10 between rows.
    for (const Case& shown : {Case{0, 0}, Case{1, 100}, Case{3, 100}, Case{4, 2 * 100 + 10}}) {
        SCOPED_TRACE(shown.pictures);
        auto page = openDetail("{\"question\":" + question(shown.pictures) + "}");
        EXPECT_EQ(page->getWidImage(), 100.0f);
        EXPECT_EQ(page->getTextWidth(), 320);
        EXPECT_EQ(rowHeight(*page, 0), laidOut(kText) + 58 + shown.grid);
        ASSERT_EQ(page->getDetailTB().numberOfRows(0), 1);
        auto* cell = dynamic_cast<QLFeedQuestionCell*>(page->getDetailTB().cellForRow(host::IndexPath{0, 0}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getPicView().getSubviews().size(), static_cast<size_t>(shown.pictures));
        if (shown.pictures == 4) {
            // The fourth picture opens the second grid row: x is 0 and y is 100 + 10 = 110.
            EXPECT_EQ(frameText(cell->getPicView().getSubviews()[3]->getFrame()), "0,110,100,100");
        }
        EXPECT_EQ(cell->getQuestionsLab().getText(), kText);
        // The loop opens a new page for each case, so the old one leaves the window first.
        page->removeFromSuperview();
    }
}

TEST_F(QLFeedDetailViewTest, AnswersFollowTheQuestionWithTheirCaption) {
    // Of the three list entries, 7 is no object and is skipped, and the one without content is
    // kept with only its caption. With the question that makes 1 + 2 = 3 rows.
    auto page = openDetail("{\"question\":" + question(0) +
                           ",\"answer\":[{\"id\":21,\"content\":\"It is on its way.\"},7,{\"id\":22}]}");
    ASSERT_EQ(page->getDetailTB().numberOfRows(0), 3);
    EXPECT_EQ(page->getAnswerArr()[0]->content, "官方回复:It is on its way.");
    EXPECT_EQ(page->getAnswerArr()[1]->content, "官方回复:");
    // The caption is part of the measured text, so it can push an answer onto another line.
    EXPECT_EQ(rowHeight(*page, 1), laidOut("官方回复:It is on its way.") + 21);
    auto* cell = dynamic_cast<QLFeedAnswerCell*>(page->getDetailTB().cellForRow(host::IndexPath{0, 2}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->getAnswerLab().getText(), "官方回复:");
}

TEST_F(QLFeedDetailViewTest, ARefusalLeavesThePageEmpty) {
    scriptUserCentre(kInfoPath, 200, "{\"code\":5,\"msg\":\"no\",\"data\":{}}", "application/json");
    // openDetail cannot be used here, as it waits for a question that a refusal never brings; the
    // test waits for the recorded request instead.
    auto page = QLFeedDetailView::initWithFrame(host::Rect{{0, 0}, {372, 400}});
    screen.window->addSubview(page);
    page->getFeedDetailInfoWithQuestionId(11);
    ASSERT_TRUE(waitFor([&] { return requestsOf(true, kInfoPath).size() == 1; }));
    // The unread refresh of the user centre went out when the page was built.
    EXPECT_TRUE(waitFor([&] { return requestsOf(true, "/sdk/user/center").size() == 1; }));
    EXPECT_EQ(requestsOf(true, kInfoPath)[0].getMap().at("json").getMap().at("question_id").toInt(), 11);
    // Without a question, row 0 takes no height.
    EXPECT_EQ(rowHeight(*page, 0), 0);
}

}  // namespace
}  // namespace sdk
}  // namespace kite
