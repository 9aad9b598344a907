/*
 * Checks the SDK's dialog box: button layout, what a tap runs and removes, the text table, the cut
 * of long content and the drawn colours. A box is made with a style, given its actions, and then
 * shown on the key window, where the tests find its buttons by tag or title. Style 1 takes its
 * buttons from the actions, tagged from 100 up, while style 0 has a single OK button. The text
 * table, the resource path and the keyboard height are shared by the process, so the test that
 * changes them puts them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/app/Bundle.h"
#include "host/app/GameFolderSettings.h"
#include "host/ui/Keyboard.h"
#include "host/ui/UiDriver.h"
#include "host/ui/ViewRenderer.h"
#include "host/ui/ViewSelector.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/widget/QLDialogBox.h"
#include "tests/support/ScratchFolder.h"
#include "tests/publisher-sdk/view/SdkScreen.h"

namespace kite {
namespace sdk {
namespace {

host::View* find(const char* selector) {
    return host::ViewSelector::parse(selector)->findIn(host::Window::getVisibleWindows());
}

class QLDialogBoxTest : public ::testing::Test {
protected:
    SdkScreen screen;
};

TEST_F(QLDialogBoxTest, AStyleOneBoxLaysOutItsActionsInARowAndRunsTheTappedOne) {
    auto box = QLDialogBox::initWithTitle("温馨提示", "内容", 1, nullptr);
    std::vector<int> ran;
    std::vector<std::shared_ptr<QLDialogAction>> actions;
    for (int i = 0; i < 3; ++i) {
        // The box is captured by reference and not as a copy of the shared pointer, so the box
        // does not own itself through its actions.
        actions.push_back(QLDialogAction::initWithTitle("按钮" + std::to_string(i), [&ran, i, &box](QLDialogBox& b) {
            EXPECT_EQ(&b, box.get());
            ran.push_back(i);
        }));
    }
    box->addAction(actions);
    box->show();

    const double expectedX[] = {22.0, 114.67, 207.33};
    for (int i = 0; i < 3; ++i) {
        host::View* button = box->getDialogView().viewWithTag(100 + i);
        ASSERT_NE(button, nullptr) << i;
        EXPECT_NEAR(button->getFrame().origin.x, expectedX[i], 0.01) << i;
        EXPECT_EQ(button->getFrame().origin.y, 231);
        EXPECT_NEAR(button->getFrame().size.width, 82.67, 0.01);
        EXPECT_EQ(button->getFrame().size.height, 40);
    }
    // Tag 101 is the middle button, so only the action with index 1 may run, and the box is gone
    // afterwards.
    ASSERT_TRUE(host::UiDriver::tap(*find("QLDialogBox UIButton#101")));
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_EQ(box->getSuperview(), nullptr);
    EXPECT_EQ(find("QLDialogBox"), nullptr);
}

TEST_F(QLDialogBoxTest, AnActionThatKeepsTheBoxLeavesItOnScreen) {
    auto box = QLDialogBox::initWithTitle("t", "c", 1, nullptr);
    int ran = 0;
    auto keep = QLDialogAction::initWithTitle("stay", [&ran](QLDialogBox&) { ++ran; });
    // By default a tapped action also removes the box. With this flag off the box stays, so a
    // second tap finds the same button and runs the action again.
    keep->isHideBox = false;
    box->addAction({keep});
    box->show();
    host::UiDriver::tap(*find("QLDialogBox UIButton#100"));
    host::UiDriver::tap(*find("QLDialogBox UIButton#100"));
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(box->getSuperview(), screen.window.get());
}

TEST_F(QLDialogBoxTest, StyleZeroHasOneOkButtonThatRemovesTheBox) {
    auto box = QLDialogBox::initWithTitle("t", "c", 0, nullptr);
    // Actions are only for style 1.
    box->addAction({QLDialogAction::initWithTitle("extra", nullptr)});
    box->show();
    box->show();
    // Two subviews means one box beside the view already there: the second show() must not add the
    // box again.
    EXPECT_EQ(screen.window->getSubviews().size(), 2u);
    int buttons = 0;
    for (const auto& view : box->getDialogView().getSubviews()) buttons += view->getKind() == "UIButton" ? 1 : 0;
    EXPECT_EQ(buttons, 1);
    host::View* ok = find("QLDialogBox UIButton[title=\"确定\"]");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getFrame().origin.y, 231);
    // A single button takes the full 268 points that several would share.
    EXPECT_EQ(ok->getFrame().size.width, 268);
    // A touch beside the card stays in the box: the game gets nothing.
    host::UiDriver::touchAt(host::Point{5, 5});
    EXPECT_EQ(screen.game->touches, 0);
    host::UiDriver::tap(*ok);
    EXPECT_EQ(box->getSuperview(), nullptr);
}

TEST_F(QLDialogBoxTest, TheOkTitleComesFromTheStringsTableWhenItHasTheKey) {
    const std::string folder = kite::testing::makeScratchFolder("kite-strings");
    // The old path is kept because the bundle is shared; later tests read their texts from it.
    const std::string previous = host::Bundle::getMain().getResourcePath();
    host::Bundle::getMain().setResourcePath(folder);
    {
        // The inner block closes the stream, so the whole table is on disk before reload() reads
        // it.
        std::ofstream table(folder + "/" + QLLanguage::kTableFile);
        table << "/* the SDK's texts */\n\"确定\" = \"好的\";\n\"取消\" = \"\";\n";
    }
    QLLanguage::reload();
    EXPECT_EQ(QLLanguage::text("确定"), "好的");
    // An empty text or a missing key shows the key.
    EXPECT_EQ(QLLanguage::text("取消"), "取消");
    EXPECT_EQ(QLLanguage::text("温馨提示"), "温馨提示");
    auto box = QLDialogBox::initWithTitle("t", "c", 0, nullptr);
    box->show();
    EXPECT_NE(find("QLDialogBox UIButton[title=\"好的\"]"), nullptr);
    // The keyboard's height is the game folder's too.
    {
        std::ofstream settings(folder + "/host.json");
        settings << "{\"keyboardHeight\": 291}";
    }
    host::GameFolderSettings::apply(folder);
    EXPECT_EQ(host::Keyboard::getShared().getHeight(), 291);
    // With the settings file gone, applying the folder again must bring back the default height of
    // 216 and not keep 291.
    std::filesystem::remove(folder + "/host.json");
    host::GameFolderSettings::apply(folder);
    EXPECT_EQ(host::Keyboard::getShared().getHeight(), 216);
    // The path goes back before the reload, otherwise the table of the scratch folder would be
    // read once more and its texts would stay.
    host::Bundle::getMain().setResourcePath(previous);
    QLLanguage::reload();
    std::filesystem::remove_all(folder);
}

// The text area is measured when the box is made, so neither box has to be shown here.
TEST_F(QLDialogBoxTest, LongContentIsCutTo157PointsAndScrolls) {
    std::string content;
    for (int i = 0; i < 40; ++i) content += "这是一段很长的说明文字，";
    auto box = QLDialogBox::initWithTitle("t", content, 0, nullptr);
    EXPECT_EQ(box->getTx().getFrame().size.height, 157);
    EXPECT_TRUE(box->getTx().canScroll());
    auto shortBox = QLDialogBox::initWithTitle("t", "一行", 0, nullptr);
    EXPECT_LT(shortBox->getTx().getFrame().size.height, 40);
    // Short content sits in the middle of the room between title and buttons.
    const double h = shortBox->getTx().getFrame().size.height;
    // The title takes 54 points at the top and the buttons 54 at the bottom, which leaves 285 -
    // 108 = 177. A text 37 high would start at 54 + 70 = 124. At the limit of 157 there are 10
    // points left above and below.
    EXPECT_NEAR(shortBox->getTx().getFrame().origin.y, 54 + (285 - h - 108) / 2, 0.01);
}

TEST_F(QLDialogBoxTest, ASnapshotShowsTheChineseTitleAndTheGradientButtons) {
    auto box = QLDialogBox::initWithTitle("温馨提示", "内容", 1, nullptr);
    box->addAction({QLDialogAction::initWithTitle("取消", nullptr), QLDialogAction::initWithTitle("确定", nullptr)});
    box->show();
    // At scale 1 a point is one pixel, so card positions can be used as pixel positions after
    // cutting off the fraction.
    const auto image = host::ViewRenderer::renderWindows(host::Window::getVisibleWindows(), host::Size{375, 667}, 1.0);
    const host::Point card = box->getStartPoint();
    // Returns red, green, blue and then alpha, which comes from the top byte. Alpha is needed for
    // the last check.
    auto rgb = [&image](double x, double y) {
        const uint32_t p = image->pixelAt(static_cast<int>(x), static_cast<int>(y));
        return std::vector<int>{static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                                static_cast<int>(p & 0xFF), static_cast<int>(p >> 24)};
    };
    // A flat region of each button's gradient, away from its title: red at the left
    // end, darker red at the right end.
    const std::vector<int> left = rgb(card.x + 22 + 3, card.y + 231 + 5);
    EXPECT_NEAR(left[0], 212, 4);
    EXPECT_NEAR(left[1], 36, 4);
    EXPECT_NEAR(left[2], 42, 4);
    // Two buttons share the width as (268 - 10) / 2 = 129, so this is 3 points inside the right
    // end of the first one.
    const std::vector<int> right = rgb(card.x + 22 + 129 - 3, card.y + 231 + 35);
    EXPECT_NEAR(right[0], 156, 4);
    EXPECT_NEAR(right[1], 40, 4);
    // The title: dark ink in the middle of the title row, white around it.
    int ink = 0;
    // Counts dark pixels over the title row, from 10 to 54 points down and across the 268 points
    // between the margins. A title whose characters could not be drawn would leave too few.
    for (int y = static_cast<int>(card.y + 10); y < card.y + 54; ++y) {
        for (int x = static_cast<int>(card.x + 22); x < card.x + 290; ++x) ink += rgb(x, y)[0] < 100 ? 1 : 0;
    }
    EXPECT_GT(ink, 60);
    // This point is left of the 22 point margin, where no title text is drawn, so it must be the
    // card's plain white.
    EXPECT_EQ(rgb(card.x + 5, card.y + 40), (std::vector<int>{255, 255, 255, 255}));
    // The box itself is clear: the screen beside the card shows through.
    EXPECT_EQ(rgb(5, 5)[3], 0);
}

}  // namespace
}  // namespace sdk
}  // namespace kite
