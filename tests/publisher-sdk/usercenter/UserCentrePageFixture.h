#pragma once

#include <memory>
#include <string>

#include "host/app/HostTimers.h"
#include "host/ui/UiDriver.h"
#include "host/ui/ViewSelector.h"
#include "host/ui/Window.h"
#include "publisher-sdk/flow/QLUIManager.h"
#include "tests/publisher-sdk/support/SdkServersTest.h"
#include "tests/publisher-sdk/view/SdkScreen.h"

namespace kite {
namespace sdk {

// A page of the user centre inside a main page of the key window, talking to the
// fixture's servers.
class UserCentrePageFixture : public testing::SdkServersTest {
protected:
    void SetUp() override {
        SdkServersTest::SetUp();
        main = std::make_shared<host::View>(host::Rect{{67, 267}, {308, 400}});
        screen.window->addSubview(main);
    }
    void TearDown() override {
        QLUIManager::destroyInstance();
        main->removeFromSuperview();
        SdkServersTest::TearDown();
    }

    static host::View* find(const std::string& selector) {
        return host::ViewSelector::parse(selector)->findIn(host::Window::getVisibleWindows());
    }
    static bool toastShows(const std::string& text) {
        return find("QLProgressHUD UILabel[text=\"" + text + "\"]") != nullptr;
    }
    // Plays the main loop until the toast shows, then lets it go.
    bool waitForToast(const std::string& text) {
        const bool shown = pump().until([&] { return toastShows(text); });
        advance(3.0);
        return shown;
    }
    bool waitFor(const std::function<bool()>& condition) { return pump().until(condition); }
    static void advance(double seconds) { host::HostTimers::getMain().advance(seconds); }

    // The requests of a server's path.
    ValueVector requestsOf(bool userCentre, const std::string& path) {
        ValueVector matching;
        for (const Value& request : userCentre ? userCentreRequests() : sdkRequests()) {
            if (request.getMap().at("path").toString() == path) matching.push_back(request);
        }
        return matching;
    }

    SdkScreen screen;
    std::shared_ptr<host::View> main;
};

}  // namespace sdk
}  // namespace kite
