/*
 * Checks the SDK's helpers for corners, borders, sliding pages, colour images, hex text, text
 * measuring, album pictures and button insets. Most tests call a helper on objects of their own
 * and compare numbers, pixels or bytes. Those that need a visible window or the clock set up a
 * screen, which also resets the shared timers at both ends. The album test redirects the shared
 * photo album to a scratch folder for as long as it runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/ShapeLayer.h"
#include "host/ui/ViewRenderer.h"
#include "publisher-sdk/util/QLHexText.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "publisher-sdk/view/QLSavePicture.h"
#include "publisher-sdk/view/QLViewTool.h"
#include "publisher-sdk/view/UIButtonTool.h"
#include "host/device/PhotoAlbum.h"
#include "host/ui/TextField.h"
#include "tests/support/ScratchFolder.h"
#include "publisher-sdk/view/UIViewCategory.h"
#include "tests/publisher-sdk/view/SdkScreen.h"

namespace kite {
namespace sdk {
namespace {

using host::Color;
using host::Point;
using host::Rect;
using host::Size;
using host::View;

// Gives null when the sublayer is not a shape layer, and throws when the index is out of range.
// The layer still belongs to the view.
const host::ShapeLayer* lineAt(const View& view, size_t index) {
    return dynamic_cast<const host::ShapeLayer*>(view.getLayer().getSublayers().at(index).get());
}

TEST(UIViewCategoryTest, CornersAndBordersFollowTheirBits) {
    View all(Rect{{0, 0}, {100, 50}});
    // When all the corners are asked for, the layer's own radius with clipping does the work and
    // no mask is made.
    UIViewCategory::cornerTyper(all, UIViewCategory::kAllCorners, 10);
    EXPECT_EQ(all.getLayer().getCornerRadius(), 10);
    EXPECT_TRUE(all.getLayer().getMasksToBounds());
    EXPECT_FALSE(all.getLayer().getMask());

    View top(Rect{{0, 0}, {100, 50}});
    // 3 joins the corner bits 1 and 2. A layer radius would round all four corners, so a mask with
    // a rounded path is used and the radius stays 0.
    UIViewCategory::cornerTyper(top, 3, 10);
    ASSERT_TRUE(top.getLayer().getMask());
    EXPECT_EQ(top.getLayer().getMask()->getPath().getRoundedCorners(), 3u);
    EXPECT_EQ(top.getLayer().getCornerRadius(), 0);
    // Made once: a later size change keeps the mask of the old bounds.
    top.setFrame(Rect{{0, 0}, {200, 80}});
    EXPECT_EQ(top.getLayer().getMask()->getFrame().size.width, 100);

    View framed(Rect{{0, 0}, {100, 50}});
    // No edge bits means the border goes all round, drawn by the layer itself without any added
    // line.
    UIViewCategory::borderForColor(framed, Color::black(), 2, 0);
    EXPECT_EQ(framed.getLayer().getBorderWidth(), 2);
    EXPECT_TRUE(framed.getLayer().getSublayers().empty());

    View edged(Rect{{0, 0}, {100, 50}});
    // 6 is 2 + 4, two edges, so two line layers are added and the layer's own border stays off.
    UIViewCategory::borderForColor(edged, Color::black(), 1, 6);
    ASSERT_EQ(edged.getLayer().getSublayers().size(), 2u);
    EXPECT_EQ(edged.getLayer().getBorderWidth(), 0);
    // Left edge first, then the bottom one; drawn, each covers only its own edge.
    ASSERT_NE(lineAt(edged, 0), nullptr);
    ASSERT_NE(lineAt(edged, 1), nullptr);
    SdkScreen screen;
    auto drawn = std::make_shared<View>(Rect{{0, 0}, {100, 50}});
    drawn->setBackgroundColor(Color::white());
    UIViewCategory::borderForColor(*drawn, Color{0, 0, 1, 1}, 2, 6);
    screen.game->addSubview(drawn);
    // At a scale of 1, pixels and points have the same coordinates, and the 100 x 50 picture
    // covers exactly the view in the corner of the screen.
    const auto image = host::ViewRenderer::renderWindows({screen.window.get()}, Size{100, 50}, 1.0);
    // The white background is also full in blue, so the red part has to be checked too: it is near
    // 0 on a line and 255 beside it.
    auto blue = [&image](int x, int y) { return (image->pixelAt(x, y) & 0xFF) == 0xFF && (image->pixelAt(x, y) >> 16 & 0xFF) < 10; };
    EXPECT_TRUE(blue(0, 25));   // left
    EXPECT_TRUE(blue(50, 49));  // bottom
    EXPECT_FALSE(blue(50, 0));  // top
    EXPECT_FALSE(blue(99, 25)); // right
}

TEST(UIViewCategoryTest, SubPagesSlideInFromTheRightAndOutAgain) {
    SdkScreen screen;
    auto parent = std::make_shared<View>(Rect{{0, 0}, {375, 667}});
    screen.window->addSubview(parent);
    auto page = std::make_shared<View>(Rect{{5, 5}, {300, 667}});
    UIViewCategory::presentSubView(*parent, page);
    EXPECT_EQ(page->getSuperview(), parent.get());
    // The page is set against the parent's right edge, 375 - 300 = 75, and at the top. The origin
    // of 5, 5 it came with is dropped.
    EXPECT_EQ(page->getFrame().origin.x, 75);
    EXPECT_EQ(page->getFrame().origin.y, 0);

    // Already shown somewhere: left where it is.
    auto other = std::make_shared<View>(Rect{{0, 0}, {375, 667}});
    auto placed = std::make_shared<View>(Rect{{7, 8}, {10, 10}});
    other->addSubview(placed);
    UIViewCategory::presentSubView(*parent, placed);
    EXPECT_EQ(placed->getSuperview(), other.get());
    EXPECT_EQ(placed->getFrame().origin.x, 7);

    UIViewCategory::disMissView(*page);
    // The frame takes its final place just outside the parent at once, while the view itself stays
    // attached until the animation ends, between 0.4 and 0.6 seconds later.
    EXPECT_EQ(page->getFrame().origin.x, 375);
    host::HostTimers::getMain().advance(0.4);
    EXPECT_EQ(page->getSuperview(), parent.get());
    host::HostTimers::getMain().advance(0.2);
    EXPECT_EQ(page->getSuperview(), nullptr);
    UIViewCategory::disMissView(*page);  // no superview: nothing
}

TEST(QLViewToolTest, ColourAndGradientImages) {
    const auto plain = QLViewTool::imageWithColor(Color::fromRgb(208, 43, 44), Rect{{0, 0}, {40, 20}}, 0);
    EXPECT_EQ(plain->getPixelWidth(), 40);
    EXPECT_EQ(plain->getScale(), 1.0);
    // 208, 43 and 44 are D0, 2B and 2C in hex, with full alpha in front.
    EXPECT_EQ(plain->pixelAt(0, 0), 0xFFD02B2Cu);
    const auto rounded = QLViewTool::imageWithColor(Color::fromRgb(208, 43, 44), Rect{{0, 0}, {40, 20}}, 8);
    // With a radius of 8 the corner pixel lies outside the curve and is fully transparent, while
    // the middle keeps the plain colour.
    EXPECT_EQ(rounded->pixelAt(0, 0) >> 24, 0u);
    EXPECT_EQ(rounded->pixelAt(20, 10), 0xFFD02B2Cu);

    const auto gradient = QLViewTool::createGradientImageWithRect(
        Rect{{0, 0}, {268, 40}}, {UIViewCategory::redStart(), UIViewCategory::redEnd()});
    EXPECT_EQ(gradient->getPixelWidth(), 268);
    // Reads the red part along one row, since the colours run from left to right. Halfway it
    // should be (213 + 155) / 2 = 184.
    auto red = [&gradient](int x) { return static_cast<int>(gradient->pixelAt(x, 20) >> 16 & 0xFF); };
    EXPECT_NEAR(red(0), 213, 1);
    EXPECT_NEAR(red(267), 155, 1);
    EXPECT_NEAR(red(134), 184, 2);
}

TEST(QLHexTextTest, ReadsAndWritesTheDesCategorysText) {
    struct Case {
        std::string text;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"0aFF", {0x0A, 0xFF}},
        {"abc", {0xAB}},    // a last unpaired character is ignored
        {"zz1g", {0x00, 0x10}},  // characters that are no digits count as 0
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(QLHexText::toBytes(c.text), c.bytes) << c.text;
    EXPECT_EQ(QLHexText::fromBytes({0x0A, 0xFF, 0x00}), std::optional<std::string>("0aff00"));
    // The two directions differ for empty input: empty text gives an empty list, but an empty list
    // gives no text at all.
    EXPECT_EQ(QLHexText::fromBytes({}), std::nullopt);
}

TEST(QLStringMeasureTest, WidthIsOneLineAndHeightWrapsAtTheWidth) {
    const host::Font font = host::Font::systemFont(15);
    const double oneLine = QLStringUtils::heightForStringWithFontSize("测试", font, 1000);
    // The limit of 20 does not wrap the text when a width is measured: eight characters of about
    // 15 points each come to roughly 120 on one line. The result is rounded up to a whole number.
    const double width = QLStringUtils::widthForStringWithFontSize("测试测试测试测试", font, 20);
    EXPECT_NEAR(width, 120, 8);
    EXPECT_EQ(width, std::ceil(width));
    // Half the width takes two lines.
    EXPECT_EQ(QLStringUtils::heightForStringWithFontSize("测试测试测试测试", font, static_cast<float>(width / 2 + 1)),
              2 * oneLine);
    EXPECT_EQ(QLStringUtils::heightForStringWithFontSize("", font, 100), 0);
}

TEST(QLSavePictureTest, TheAlbumShotKeepsTheSecretFieldSecret) {
    SdkScreen screen;
    const std::string folder = kite::testing::makeScratchFolder("kite-album");
    // The album is shared by the whole process, so its pictures are sent to the scratch folder
    // before anything is saved.
    host::PhotoAlbum::getShared().setFolder(folder + "/" + host::PhotoAlbum::kFolderName);
    auto card = std::make_shared<View>(Rect{{20, 20}, {200, 60}});
    card->setBackgroundColor(Color::white());
    auto field = std::make_shared<host::TextField>(Rect{{0, 10}, {200, 40}});
    field->setText("s3cretPassw0rd");
    field->setSecureTextEntry(true);
    card->addSubview(field);
    screen.window->addSubview(card);

    // Without a view there is nothing to draw, and an empty path reports it.
    EXPECT_EQ(QLSavePicture::saveImageToPhotoAlbum(nullptr, field.get()), "");
    const std::string path = QLSavePicture::saveImageToPhotoAlbum(card.get(), field.get());
    ASSERT_FALSE(path.empty());
    // The field must still be hiding its text after the save, as it was before.
    EXPECT_TRUE(field->isSecureTextEntry());
    // The saved shot shows the dots, not the password.
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, QLSavePicture::getCurrentViewShot(*card)->pngData());
    field->setSecureTextEntry(false);
    // With the text visible the same view gives other bytes. This shows that the comparison above
    // can really tell dots from a password.
    EXPECT_NE(saved, QLSavePicture::getCurrentViewShot(*card)->pngData());
    const auto shot = QLSavePicture::getCurrentViewShot(*card);
    EXPECT_EQ(shot->getPixelWidth(), 400);  // the screen's scale of 2
    // A second picture gets a file of its own.
    EXPECT_NE(QLSavePicture::saveImageToPhotoAlbum(card.get(), nullptr), path);
    host::PhotoAlbum::getShared().setFolder("");
    std::filesystem::remove_all(folder);
}

TEST(UIButtonToolTest, InsetsArrangeImageAndTitle) {
    auto button = host::Button::buttonWithType(host::Button::Type::Custom);
    button->setFrame(Rect{{0, 0}, {100, 100}});
    button->setImage(QLViewTool::imageWithColor(Color::black(), Rect{{0, 0}, {20, 30}}, 0));
    button->setTitle("Title");
    const Size label = button->getTitleLabel().getIntrinsicContentSize();
    struct Case {
        uint32_t style;
        host::EdgeInsets title;
        host::EdgeInsets image;
    };
    const double lw = label.width, lh = label.height;
    // The image is 20 x 30 and the spacing of 10 is split into two halves of 5. To stack the two,
    // each is shifted sideways by the other's width and up or down by its height plus 5. Side by
    // side, each only moves 5 away from the other. Style 4 comes after a case with other insets,
    // so its zeros show that the old values are cleared.
    const std::vector<Case> cases = {
        {0, {0, -20, -30 - 5, 0}, {-lh - 5, 0, 0, -lw}},
        {1, {0, 5, 0, -5}, {0, -5, 0, 5}},
        {2, {-30 - 5, -20, 0, 0}, {0, 0, -lh - 5, -lw}},
        {4, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        UIButtonTool::layoutButtonWithEdgeInsetsStyle(*button, c.style, 10);
        const host::EdgeInsets& t = button->getTitleEdgeInsets();
        const host::EdgeInsets& i = button->getImageEdgeInsets();
        // Compared as whole lists, so that a failure prints all four edges together with the
        // style.
        EXPECT_EQ(std::vector<double>({t.top, t.left, t.bottom, t.right}),
                  std::vector<double>({c.title.top, c.title.left, c.title.bottom, c.title.right})) << c.style;
        EXPECT_EQ(std::vector<double>({i.top, i.left, i.bottom, i.right}),
                  std::vector<double>({c.image.top, c.image.left, c.image.bottom, c.image.right})) << c.style;
    }
    // Image above the title: the image sits higher than the title once laid out.
    UIButtonTool::layoutButtonWithEdgeInsetsStyle(*button, 0, 10);
    // Allows one point of overlap between the bottom of the image and the top of the title.
    EXPECT_LT(button->getImageView().getFrame().maxY(), button->getTitleLabel().getFrame().origin.y + 1);
}

}  // namespace
}  // namespace sdk
}  // namespace kite
