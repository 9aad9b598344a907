/*
 * Loads pictures over real HTTP from a loopback server into image views and buttons, and checks
 * what is cached and what is refused. One server and one scheduler pump serve the whole suite.
 * Loads finish on the main scheduler, so a test has to run the pump until the effect it waits for
 * appears. The server's request counts last across tests, so a new test that fetches the same
 * address can upset a count checked elsewhere.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/urlsession/UrlSessionConfiguration.h"
#include "publisher-sdk/view/QLViewTool.h"
#include "publisher-sdk/view/UIButtonTool.h"
#include "publisher-sdk/view/UIImageViewNetPicture.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"
#include "tests/host/urlsession/support/SchedulerPump.h"

namespace kite {
namespace sdk {
namespace {

using host::Color;

// Gives the PNG as a string because that is how the server takes a body. Building it from a range
// keeps the zero bytes inside the data.
std::string pngOf(const Color& color) {
    const auto bytes = QLViewTool::imageWithColor(color, host::Rect{{0, 0}, {4, 4}}, 0)->pngData();
    return std::string(bytes.begin(), bytes.end());
}

// Reads a pixel as alpha, red, green, blue from the highest byte down. A missing image gives 0,
// which cannot equal any of the opaque colours expected here.
uint32_t colourOf(const std::shared_ptr<host::Image>& image) { return image ? image->pixelAt(1, 1) : 0; }

class QLNetPictureTest : public ::testing::Test {
protected:
    // The scheduler is set before any test loads a picture, so that completions run where the pump
    // can drive them.
    static void SetUpTestSuite() {
        pump = new testing::SchedulerPump();
        host::UrlSessionConfiguration::setMainScheduler(pump->scheduler());
        server = new testing::LoopbackHttpServer();
        // Builds a route handler that holds its own copy of the PNG, since the handler is called
        // long after the argument has gone.
        auto picture = [](const std::string& png) {
            return [png](testing::LoopbackHttpServer::Exchange& exchange) {
                exchange.respond(200, {{"Content-Type", "image/png"}}, png);
            };
        };
        server->route("/red/logo.png", picture(pngOf(Color{1, 0, 0, 1})));
        server->route("/blue/logo.png", picture(pngOf(Color{0, 0, 1, 1})));
        // The body is a valid green PNG and only the content type says otherwise. The refusal must
        // therefore come from the type, not from a failure to decode.
        server->route("/page/logo.png", [](testing::LoopbackHttpServer::Exchange& exchange) {
            exchange.respond(200, {{"Content-Type", "text/html"}}, pngOf(Color{0, 1, 0, 1}));
        });
        ASSERT_TRUE(server->start());
    }
    static void TearDownTestSuite() { server->stop(); }

    static testing::SchedulerPump* pump;
    static testing::LoopbackHttpServer* server;
};

testing::SchedulerPump* QLNetPictureTest::pump = nullptr;
testing::LoopbackHttpServer* QLNetPictureTest::server = nullptr;

TEST_F(QLNetPictureTest, PicturesAreKeptByTheirWholeAddress) {
    auto red = std::make_shared<host::ImageView>();
    auto blue = std::make_shared<host::ImageView>();
    UIImageViewNetPicture::loadPicture(red, server->url("/red/logo.png"), nullptr);
    ASSERT_TRUE(pump->until([&] { return red->getImage() != nullptr; }));
    // Same file name on another path: a picture of its own, not the cached red one.
    UIImageViewNetPicture::loadPicture(blue, server->url("/blue/logo.png"), nullptr);
    ASSERT_TRUE(pump->until([&] { return blue->getImage() != nullptr; }));
    EXPECT_EQ(colourOf(red->getImage()), 0xFFFF0000u);
    EXPECT_EQ(colourOf(blue->getImage()), 0xFF0000FFu);
    EXPECT_EQ(red->getImage()->getScale(), 2.0);

    // The same address again comes from memory.
    auto again = std::make_shared<host::ImageView>();
    UIImageViewNetPicture::loadPicture(again, server->url("/red/logo.png"), nullptr);
    ASSERT_TRUE(pump->until([&] { return again->getImage() != nullptr; }));
    // Still the single request of the first load, so the third view was filled without asking the
    // server again.
    EXPECT_EQ(server->requestCount("/red/logo.png"), 1u);
    EXPECT_EQ(colourOf(again->getImage()), 0xFFFF0000u);
}

TEST_F(QLNetPictureTest, ATextPageOrAnAddressWithoutAFileLeavesThePlaceholder) {
    const auto placeholder = QLViewTool::imageWithColor(Color{0, 0, 0, 1}, host::Rect{{0, 0}, {4, 4}}, 0);
    auto button = host::Button::buttonWithType(host::Button::Type::Custom);
    int completions = 0;
    UIButtonTool::loadPicture(button, server->url("/page/logo.png"), placeholder, host::Control::kStateNormal,
                              [&completions](host::Button&) { ++completions; });
    // The placeholder is in place as soon as the call returns, before the pump has run.
    EXPECT_EQ(button->imageForState(host::Control::kStateNormal), placeholder);
    ASSERT_TRUE(pump->until([&] { return server->requestCount("/page/logo.png") == 1; }));
    // Read only after the page's request has arrived, so that this earlier load cannot change the
    // count between here and the comparison.
    const size_t downloads = UIButtonTool::cache().getDownloadCount();
    // The address ends in a slash and so names no file. No download is started for it, and its
    // completion is not called.
    UIButtonTool::loadPicture(button, server->url("/red/"), placeholder, host::Control::kStateNormal,
                              [&completions](host::Button&) { ++completions; });
    EXPECT_EQ(UIButtonTool::cache().getDownloadCount(), downloads);
    // A picture that does come afterwards proves the page's answer has been handled.
    UIButtonTool::loadPicture(button, server->url("/blue/logo.png"), nullptr, host::Control::kStateSelected,
                              [&completions](host::Button&) { ++completions; });
    ASSERT_TRUE(pump->until([&] { return completions == 1; }));
    // One completion is already counted. Work that is still queued gets its chance to run here, so
    // a late call for one of the refused addresses would show up as a second.
    pump->settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(button->imageForState(host::Control::kStateNormal), placeholder);
    // The picture goes only to the state it was loaded for, and the normal state keeps its
    // placeholder.
    EXPECT_EQ(colourOf(button->imageForState(host::Control::kStateSelected)), 0xFF0000FFu);
}

}  // namespace
}  // namespace sdk
}  // namespace kite
