/*
 * Drives the feedback writing page through its own controls and checks both what it shows and what
 * reaches the user centre. The fixture puts a new page on screen with three small photos on disk;
 * tests type text, add photos through the picker and submit. With pictures, a submission has two
 * stages, an upload that yields addresses and then the feedback carrying them, and several tests
 * fail one stage to see what the next attempt reuses. Server answers are scripted before the tap
 * that triggers them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/ui/ImagePickerController.h"
#include "host/ui/ViewController.h"
#include "publisher-sdk/usercenter/QLAddFeedbackView.h"
#include "publisher-sdk/view/QLViewTool.h"
#include "publisher-sdk/widget/QLProgressHUD.h"
#include "tests/publisher-sdk/usercenter/UserCentrePageFixture.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace sdk {
namespace {

constexpr const char* kAddPath = "/sdk/feedback/add";
constexpr const char* kUploadPath = "/sdk/upload";

class QLAddFeedbackViewTest : public UserCentrePageFixture {
protected:
    void SetUp() override {
        UserCentrePageFixture::SetUp();
        screen.window->setRootViewController(std::make_shared<host::ViewController>());
        photos = kite::testing::makeScratchFolder("kite-photos");
        for (int i = 0; i < 3; ++i) {
            // The red part is 0, 40 and 80, so the three files differ in colour.
            QLViewTool::imageWithColor(host::Color::fromRgb(40 * i, 90, 200), host::Rect{{0, 0}, {12, 8}}, 0)
                ->writePng(photoPath(i));
        }
        page = QLAddFeedbackView::initWithFrame(main->getBounds());
        main->addSubview(page);
    }
    void TearDown() override {
        // The page is released before the base takes down the window and servers it was using.
        page.reset();
        std::filesystem::remove_all(photos);
        UserCentrePageFixture::TearDown();
    }
    std::string photoPath(int index) const { return photos + "/photo" + std::to_string(index) + ".png"; }

    // Scrolls only when the item ends below the visible height, then lays out so that the cell
    // exists. False means there was no cell or the tap did not land.
    bool tapItem(int item) {
        host::CollectionView& collection = page->getCollView();
        // The second line of pictures lies partly below the collection's bottom.
        if (collection.frameForItem(item).maxY() > collection.getFrame().size.height) host::UiDriver::scrollToEnd(collection);
        collection.layoutIfNeeded();
        host::View* cell = collection.cellForItem(item);
        return cell != nullptr && host::UiDriver::tap(*cell);
    }
    // The item after the last picture is the one that adds: with two pictures held, it is item 2.
    // A failed ASSERT leaves only this helper, not the calling test.
    void pick(int photo) {
        ASSERT_TRUE(tapItem(static_cast<int>(page->getPicArr().size())));
        host::ImagePickerController* picker = host::ImagePickerController::getShown();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->pick(photoPath(photo)));
        // Lets the presentation time pass before the caller taps the page again.
        advance(host::ViewController::kPresentationDuration);
    }
    void write(const std::string& text) { ASSERT_TRUE(host::UiDriver::type(page->getInfoTX(), text)); }
    // Gives the newest recorded body for the path, or an empty map when nothing was sent, in which
    // case the caller's at() throws.
    ValueMap lastBody(const char* path) {
        const ValueVector requests = requestsOf(true, path);
        return requests.empty() ? ValueMap() : requests.back().getMap().at("json").getMap();
    }
    // Anything that is not a string becomes "?", so an entry sent without an address shows up as a
    // mismatch in the comparison.
    static std::vector<std::string> texts(const Value& list) {
        std::vector<std::string> found;
        for (const Value& item : list.getVector()) found.push_back(item.getType() == Value::Type::STRING ? item.toString() : "?");
        return found;
    }
    // The mode is checked as well as the class, so a QLProgressHUD in another mode does not count
    // as the busy overlay.
    static bool overlayShown() {
        auto* hud = dynamic_cast<QLProgressHUD*>(find("QLProgressHUD"));
        return hud != nullptr && hud->getMode() == QLProgressHUD::Mode::Indeterminate;
    }
    // The address expected for a picture when a test leaves the upload answer unscripted.
    static std::string picture(int index) { return "https://uc.kite.test/pictures/" + std::to_string(index) + ".jpg"; }

    std::string photos;
    std::shared_ptr<QLAddFeedbackView> page;
};

TEST_F(QLAddFeedbackViewTest, TheTextTakesTwoHundredUnitsAndRefusesAPastePastThemWhole) {
    EXPECT_EQ(page->getInfoTX().getText(), QLAddFeedbackView::placeHolder());
    write(std::string(199, 'a'));
    EXPECT_EQ(page->getCountLab().getText(), "199/200");
    // 199 units plus 2 would make 201, so the insertion is refused as a whole; it is not cut down
    // to the one unit that still fits.
    EXPECT_FALSE(page->getInfoTX().insertText("bc"));
    EXPECT_TRUE(toastShows("最多输入200字"));
    EXPECT_EQ(page->getInfoTX().getText().size(), 199u);
    EXPECT_EQ(page->getCountLab().getText(), "199/200");
    advance(3.0);
    // Units are UTF-16 ones: one Chinese character is one.
    EXPECT_TRUE(page->getInfoTX().insertText("字"));
    EXPECT_EQ(page->getCountLab().getText(), "200/200");
    // Leaving the field empty brings the hint back without touching the counter.
    page->getInfoTX().setText("");
    page->getInfoTX().resignFirstResponder();
    EXPECT_EQ(page->getInfoTX().getText(), QLAddFeedbackView::placeHolder());
    EXPECT_EQ(page->getCountLab().getText(), "200/200");
    // The field now holds the hint as its text, and submitting must treat that as empty instead of
    // sending it.
    host::UiDriver::tap(page->getSubmitButton());
    EXPECT_TRUE(toastShows("反馈内容不能为空哦"));
}

TEST_F(QLAddFeedbackViewTest, WithoutPicturesTheFeedbackGoesAtOnceAndTheThankYouClosesThePage) {
    write("The shop does not open.");
    host::UiDriver::tap(page->getSubmitButton());
    // With nothing to upload, the overlay is not shown at all.
    EXPECT_FALSE(overlayShown());
    ASSERT_TRUE(waitFor([&] { return find("QLDialogBox") != nullptr; }));
    EXPECT_TRUE(requestsOf(true, kUploadPath).empty());
    const ValueMap body = lastBody(kAddPath);
    EXPECT_EQ(body.at("content").toString(), "The shop does not open.");
    // The images key is still sent, with an empty list.
    EXPECT_TRUE(body.at("images").getVector().empty());
    host::View* confirm = find("QLDialogBox UIButton[title=\"确认\"]");
    ASSERT_NE(confirm, nullptr);
    host::UiDriver::tap(*confirm);
    EXPECT_EQ(find("QLDialogBox"), nullptr);
    // The dialog is gone right after the tap, while the page is checked only after its closing
    // time has passed.
    advance(0.5);
    EXPECT_EQ(page->getSuperview(), nullptr);
}

// The first attempt uploads three pictures and then fails at the feedback request. The second must
// reuse the stored addresses, minus that of a picture removed in between.
TEST_F(QLAddFeedbackViewTest, UploadedPicturesKeepTheirAddressesForTheNextAttempt) {
    write("Pictures of the bug.");
    for (int i = 0; i < 3; ++i) pick(i);
    ASSERT_EQ(page->getPicArr().size(), 3u);
    // Three pictures plus the adding item, which stays even when the limit is reached.
    EXPECT_EQ(page->getCollView().numberOfItems(), 4);
    // A fourth picture is refused before the picker opens.
    ASSERT_TRUE(tapItem(3));
    EXPECT_TRUE(toastShows("最多上传3张图片哦"));
    EXPECT_EQ(host::ImagePickerController::getShown(), nullptr);
    advance(3.0);

    // Only the feedback request fails here; the upload before it succeeds, which is what leaves
    // addresses to keep.
    scriptUserCentre(kAddPath, 500, "<html>busy</html>", "text/html");
    host::UiDriver::tap(page->getSubmitButton());
    EXPECT_TRUE(overlayShown());
    EXPECT_TRUE(waitForToast("网络错误"));
    EXPECT_FALSE(overlayShown());
    ASSERT_EQ(requestsOf(true, kUploadPath).size(), 1u);
    const ValueVector fds = lastBody(kUploadPath).at("fds").getVector();
    ASSERT_EQ(fds.size(), 3u);
    for (const Value& fd : fds) {
        // Each picked picture travels as a JPEG in one line of base64.
        const std::string data = fd.getMap().at("data").toString();
        EXPECT_EQ(data.rfind("/9j/", 0), 0u) << data.substr(0, 8);
        EXPECT_EQ(data.find('\n'), std::string::npos);
        EXPECT_EQ(fd.getMap().at("type").toString(), "jpg");
    }
    EXPECT_EQ(texts(lastBody(kAddPath).at("images")),
              (std::vector<std::string>{picture(0), picture(1), picture(2)}));

    // Tapping item 3 may have scrolled the collection, and item 1 needs to be on screen for its
    // cell to exist.
    page->getCollView().setContentOffset(host::Point{0, 0});
    page->getCollView().layoutIfNeeded();
    auto* second = dynamic_cast<QLFeedImageCell*>(page->getCollView().cellForItem(1));
    ASSERT_NE(second, nullptr);
    // The close button gets its frame from the cell's own layout, and the tap needs that frame.
    second->layoutIfNeeded();
    host::UiDriver::tap(second->getCloseBtn());
    ASSERT_EQ(page->getPicArr().size(), 2u);
    scriptUserCentre(kAddPath, 200, "{\"code\":0,\"msg\":\"ok\",\"data\":{}}", "application/json");
    host::UiDriver::tap(page->getSubmitButton());
    ASSERT_TRUE(waitFor([&] { return find("QLDialogBox") != nullptr; }));
    // Still one upload in total: the second submission went straight to the feedback request. The
    // list keeps the order of the remaining pictures, 0 and 2.
    EXPECT_EQ(requestsOf(true, kUploadPath).size(), 1u);
    EXPECT_EQ(texts(lastBody(kAddPath).at("images")), (std::vector<std::string>{picture(0), picture(2)}));
}

// The upload answers two pictures with a single address. The page must keep that address, hold
// back the feedback and upload only the other picture on the next attempt.
TEST_F(QLAddFeedbackViewTest, PicturesTheUploadGaveNoAddressWaitAndOnlyAddressesAreSent) {
    write("Two pictures.");
    pick(0);
    pick(1);
    scriptUserCentre(kUploadPath, 200, "{\"code\":0,\"msg\":\"ok\",\"data\":{\"urls\":[\"https://x.test/a.jpg\"]}}",
                     "application/json");
    host::UiDriver::tap(page->getSubmitButton());
    EXPECT_TRUE(waitForToast("图片处理有误,请重试"));
    EXPECT_FALSE(overlayShown());
    ASSERT_EQ(page->getPicParamArr().size(), 2u);
    // Each slot holds either an address or the image still to be uploaded, so slot 0 has changed
    // its type and slot 1 has not.
    EXPECT_EQ(std::get<std::string>(page->getPicParamArr()[0]), "https://x.test/a.jpg");
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<host::Image>>(page->getPicParamArr()[1]));

    scriptUserCentre(kUploadPath, 200, "{\"code\":0,\"msg\":\"ok\",\"data\":{\"urls\":[\"https://x.test/b.jpg\"]}}",
                     "application/json");
    host::UiDriver::tap(page->getSubmitButton());
    ASSERT_TRUE(waitFor([&] { return find("QLDialogBox") != nullptr; }));
    EXPECT_EQ(lastBody(kUploadPath).at("fds").getVector().size(), 1u);
    // One feedback request over both attempts shows that the incomplete first one sent none.
    ASSERT_EQ(requestsOf(true, kAddPath).size(), 1u);
    EXPECT_EQ(texts(lastBody(kAddPath).at("images")),
              (std::vector<std::string>{"https://x.test/a.jpg", "https://x.test/b.jpg"}));
}

TEST_F(QLAddFeedbackViewTest, AnAnswerAfterThePageClosedSpeaksOnTheWindow) {
    write("Closing at once.");
    scriptUserCentre(kAddPath, 200, "{\"code\":9,\"msg\":\"too many feedbacks today\",\"data\":{}}", "application/json");
    host::UiDriver::tap(page->getSubmitButton());
    host::UiDriver::tap(page->getBackBtn());
    advance(0.5);
    ASSERT_EQ(page->getSuperview(), nullptr);
    // The test drops its own reference too, so the toast cannot depend on the test keeping the
    // page alive.
    page.reset();
    EXPECT_TRUE(waitForToast("too many feedbacks today"));
}

}  // namespace
}  // namespace sdk
}  // namespace kite
