/*
 * Runs the real controller through launch, background, foreground and termination, and checks what
 * it set up and whom it notified. A scratch bundle names a service class, and that service and the
 * SDK are replaced by recorders that append to one shared list. Comparing the whole list checks
 * the order of the notices as well as their presence.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/app/Bundle.h"
#include "host/app/HostApplication.h"
#include "host/device/Screen.h"
#include "host/runtime/ClassRegistry.h"
#include "platform/Application.h"
#include "platform/KiteEAGLView.h"
#include "renderer/core/ForwardRenderer.h"
#include "app/AppController.h"
#include "shell/SDKWrapper.h"
#include "tests/support/ScratchFolder.h"

namespace {

using kite::host::ClassRegistry;
using kite::host::HostApplication;
using kite::host::RuntimeValue;

// Shared by all recorders, so entries stand in the order the calls were made; the test clears it
// before each part it compares.
std::vector<std::string> calls;

// Stands in for the service classes and the publisher SDK: both only record.
class Recorder : public kite::host::RuntimeObject {
public:
    // Adds one method per life cycle selector. The lambda captures the name and selector by value
    // because it runs long after this constructor has returned.
    explicit Recorder(const std::string& name) : RuntimeObject(name) {
        for (const char* selector : {SDKWrapper::kWillResignActive, SDKWrapper::kDidBecomeActive,
                                     SDKWrapper::kDidEnterBackground, SDKWrapper::kWillEnterForeground,
                                     SDKWrapper::kWillTerminate}) {
            addMethod(selector, std::function<void(RuntimeValue)>(
                                    [name, selector](RuntimeValue) { calls.push_back(name + " " + selector); }));
        }
    }
};

class TestService : public Recorder {
public:
    // The registry is given only the type, so the name is fixed in a constructor without
    // arguments.
    TestService() : Recorder("TestService") {}
};

kite::host::RuntimeObjectPtr publisherSdk() {
    // Static, so each `instance` call returns the same object.
    static kite::host::RuntimeObjectPtr facade = std::make_shared<Recorder>("QuillanePort");
    return facade;
}

// One launch per process: the application owns the process's script engine.
TEST(AppControllerTest, LaunchesTheGameAndHandsTheLifeCycleOnInOrder) {
    const std::string bundle = kite::testing::makeScratchFolder("kite-appcontroller");
    ASSERT_FALSE(bundle.empty());
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before launch.
    std::ofstream(bundle + "/project.json") << R"({"serviceClassPath": ["test.TestService"]})";
    kite::host::Bundle::getMain().setResourcePath(bundle);
    // The project file lists `test.TestService` while the class is registered without the prefix;
    // the calls expected below need the two to match.
    ClassRegistry::getInstance().registerClass("TestService").setInstanceType<TestService>();
    ClassRegistry::getInstance().registerClass("QuillanePort").addClassMethod("instance", &publisherSdk);
    // The fractions tell truncation from rounding: the products are 961.5 and 1440.75, which
    // rounding would turn into 962 and 1441.
    kite::host::Screen::getMain().setSize(kite::host::Size{320.5, 480.25});
    kite::host::Screen::getMain().setScale(3);

    AppController controller;
    HostApplication& application = HostApplication::getShared();
    // The application object is shared by the process, so it is reset before use and again at the
    // end.
    application.reset();
    application.launch(controller);

    kite::Application* game = AppController::getApplication();
    ASSERT_NE(game, nullptr);
    // 320.5 x 3 and 480.25 x 3, truncated toward zero.
    EXPECT_FLOAT_EQ(game->getViewSize().x, 961);
    EXPECT_FLOAT_EQ(game->getViewSize().y, 1440);
    // Cameras without a target of their own draw at the view's size.
    EXPECT_FLOAT_EQ(kite::renderer::ForwardRenderer::getViewSize().x, 961);
    EXPECT_FLOAT_EQ(kite::renderer::ForwardRenderer::getViewSize().y, 1440);
    EXPECT_TRUE(game->isMultitouch());
    EXPECT_TRUE(application.isStatusBarHidden());
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_TRUE(controller.window()->isKeyWindow());
    EXPECT_EQ(controller.window()->getRootView(), static_cast<kite::host::View*>(game->getView().get()));

    // Drops whatever launch recorded, leaving only the two transitions.
    calls.clear();
    application.enterBackground();
    application.enterForeground();
    // The SDK hears of entering background and foreground, each time before the service, but not
    // of resigning or becoming active, which reach the service alone.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "TestService applicationWillResignActive:", "QuillanePort applicationDidEnterBackground:",
                         "TestService applicationDidEnterBackground:", "QuillanePort applicationWillEnterForeground:",
                         "TestService applicationWillEnterForeground:", "TestService applicationDidBecomeActive:"}));

    calls.clear();
    // Sent straight to the controller, which must give up the game, clear the process-wide
    // instance and set the renderer's view size back to zero.
    controller.applicationWillTerminate(application);
    EXPECT_EQ(AppController::getApplication(), nullptr);
    EXPECT_EQ(kite::Application::getInstance(), nullptr);
    EXPECT_FLOAT_EQ(kite::renderer::ForwardRenderer::getViewSize().x, 0);
    // A second notice finds no application and only reaches the services.
    controller.applicationWillTerminate(application);
    // One entry for each of the two notices, and none from the SDK.
    EXPECT_EQ(calls, (std::vector<std::string>{"TestService applicationWillTerminate:",
                                               "TestService applicationWillTerminate:"}));

    application.reset();
    // The file goes first, because a folder can be removed only when empty.
    std::remove((bundle + "/project.json").c_str());
    std::remove(bundle.c_str());
}

}  // namespace
