/*
 * Tests the application, its main loop and the device queries against host objects whose screen,
 * orientation, language and notifications the tests set by hand. One TestApplication serves the
 * whole suite, so SetUp resets its counters and makes the loop inactive, and tests that change the
 * host put it back. Launches are driven by turning the run loop, frames by calling the main loop
 * directly. Cases that end the process or delete the application run in a child process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "foundation/Scheduler.h"
#include "host/app/DisplayLink.h"
#include "host/app/HostApplication.h"
#include "host/app/NotificationCenter.h"
#include "host/app/RunLoop.h"
#include "host/device/HostDevice.h"
#include "host/device/Screen.h"
#include "host/device/UserDefaults.h"
#include "platform/Application.h"
#include "platform/EventDispatcher.h"
#include "platform/KiteEAGLView.h"
#include "platform/MainLoop.h"
#include "platform/device/Device.h"
#include "scripting/jswrapper/SeApi.h"

namespace kite {
namespace {

using host::NotificationCenter;

// Counts the launches and lets a test choose whether a launch succeeds. The count goes up before
// the result is returned, so a failed launch is counted too.
class TestApplication : public Application {
public:
    TestApplication(int32_t width, int32_t height) : Application("test", width, height) {}
    bool applicationDidFinishLaunching() override {
        ++launches;
        return launchResult;
    }
    int launches = 0;
    bool launchResult = true;
};

// One application for the whole suite: it owns the process's script engine.
class ApplicationTest : public ::testing::Test {
protected:
    // The host screen is set up before the application is built. Its 375 x 667 points at scale 2
    // are the 750 x 1334 pixels passed to the constructor.
    static void SetUpTestSuite() {
        host::HostApplication::getShared().reset();
        host::Screen::getMain().setSize(host::Size{375, 667});
        host::Screen::getMain().setScale(2);
        host::RunLoop::getMain().setRefreshRate(0);
        application = new TestApplication(750, 1334);
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
    }
    void SetUp() override {
        application->launches = 0;
        application->launchResult = true;
        // Leaves the loop inactive whatever the previous test did, so a test that needs working
        // frames has to post kDidBecomeActive first.
        mainLoop()->appDidBecomeInactive();
    }

    static MainLoop* mainLoop() { return application->getMainLoop(); }
    static void turn(int times) {
        for (int i = 0; i < times; ++i) host::RunLoop::getMain().runOnce(false);
    }
    // Calls the loop's tick directly, without turning the run loop. The display link has an empty
    // callback and is there just to be the argument.
    static void frame() { mainLoop()->doCaller(*host::DisplayLink::create([](host::DisplayLink&) {})); }

    static TestApplication* application;
};

TestApplication* ApplicationTest::application = nullptr;

TEST_F(ApplicationTest, IsBuiltWithTheViewSizeInPixels) {
    EXPECT_EQ(Application::getInstance(), application);
    EXPECT_FLOAT_EQ(application->getViewSize().x, 750);
    EXPECT_FLOAT_EQ(application->getViewSize().y, 1334);
    EXPECT_FLOAT_EQ(application->getScaleFactor(), 2);
    EXPECT_EQ(application->getView()->getDepthFormat(), KiteEAGLView::kGLDepth24Stencil8);
    EXPECT_EQ(application->getView()->getPixelFormat(), KiteEAGLView::kGLRGBA8);
}

// Needs a view that has not been laid out yet, so it must run before the tests below that call
// layoutSubviews on the shared application. The three turns before the layout show that the start
// keeps waiting, and the three after it that it launches once and not once per turn.
TEST_F(ApplicationTest, FirstStartWaitsForTheViewAndThenRunsOnce) {
    application->start();
    turn(3);
    EXPECT_EQ(application->launches, 0);
    application->getView()->layoutSubviews();
    ASSERT_TRUE(application->getView()->isReady());
    turn(3);
    EXPECT_EQ(application->launches, 1);
    EXPECT_TRUE(mainLoop()->isRunning());
}

// The loop must already be stopped when restart returns, before the run loop turns. One turn is
// then enough to launch, as the view has its storage.
TEST_F(ApplicationTest, RestartStopsTheFramesAtOnceAndLaunchesAgain) {
    application->getView()->layoutSubviews();
    application->restart();
    EXPECT_FALSE(mainLoop()->isRunning());
    turn(1);
    EXPECT_EQ(application->launches, 1);
    EXPECT_TRUE(mainLoop()->isRunning());
}

TEST_F(ApplicationTest, AFailedLaunchStartsNoFrames) {
    application->getView()->layoutSubviews();
    application->launchResult = false;
    application->restart();
    turn(2);
    EXPECT_EQ(application->launches, 1);
    EXPECT_FALSE(mainLoop()->isRunning());
}

// The function posted while inactive must be kept and not dropped: the first frame leaves the
// count at 0, and the first frame after activation brings it to 1.
TEST_F(ApplicationTest, WhileInactivePostedFunctionsWaitForTheNextActiveFrame) {
    int ran = 0;
    Application::getScheduler()->performInMainThread([&ran] { ++ran; });
    frame();
    EXPECT_EQ(ran, 0);
    NotificationCenter::getDefault().post(NotificationCenter::kDidBecomeActive);
    frame();
    EXPECT_EQ(ran, 1);
}

TEST_F(ApplicationTest, TimersSeeTheTimeBetweenFrames) {
    std::vector<float> dts;
    int target = 0;
    Application::getScheduler()->schedule([&dts](float dt) { dts.push_back(dt); }, &target, 0.0f, false, "dt");
    NotificationCenter::getDefault().post(NotificationCenter::kDidBecomeActive);
    frame();
    frame();
    // Sleeps between the second and third frame, so the last recorded time must hold at least
    // these 30 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    frame();
    // The timer's function refers to the local dts, so it has to be unscheduled before the test
    // returns.
    Application::getScheduler()->unscheduleAll();
    ASSERT_FALSE(dts.empty());
    // The sleep lies between two frames' work: a frame's own work takes far less.
    EXPECT_GE(dts.back(), 0.03f);
}

// Time spent in the background is no time of the game's: timers must not jump by it.
TEST_F(ApplicationTest, TheFirstFrameAfterAResumeHasNoTimeBetweenFrames) {
    std::vector<float> dts;
    int target = 0;
    Application::getScheduler()->schedule([&dts](float dt) { dts.push_back(dt); }, &target, 0.0f, false, "dt");
    NotificationCenter::getDefault().post(NotificationCenter::kDidBecomeActive);
    frame();  // the timer's first update only starts its count
    frame();
    NotificationCenter::getDefault().post(NotificationCenter::kWillResignActive);
    // Clock time passes while the game is away (not a wait for something to not happen).
    const auto away = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    while (std::chrono::steady_clock::now() < away) std::this_thread::yield();
    frame();  // inactive: no tick
    NotificationCenter::getDefault().post(NotificationCenter::kDidBecomeActive);
    frame();
    Application::getScheduler()->unscheduleAll();
    // Of the four frames, the first starts the count, the second records dts[0], the inactive one
    // records nothing, and the one after the resume records dts[1], which must be exactly 0 and
    // not the 5 ms spent away.
    ASSERT_EQ(dts.size(), 2u);
    EXPECT_EQ(dts[1], 0.0f);
}

TEST_F(ApplicationTest, PreferredFramesPerSecondReachTheDisplayLink) {
    mainLoop()->setPreferredFPS(30);
    ASSERT_TRUE(mainLoop()->getDisplayLink());
    EXPECT_EQ(mainLoop()->getDisplayLink()->getPreferredFramesPerSecond(), 30);
    // Puts the rate back to 60, since the loop is shared with the other tests.
    mainLoop()->setPreferredFPS(60);
}

// Turning the screen to 667 x 375 points at scale 2 must give a view of 1334 x 750 pixels. The
// second half turns it back, which also restores the portrait size for later tests.
TEST_F(ApplicationTest, ARotationToTheSameRotationStillReportsTheSize) {
    host::Screen::getMain().setSize(host::Size{667, 375});
    host::HostDevice::getInstance().setOrientation(host::HostDevice::kOrientationLandscapeLeft);
    NotificationCenter::getDefault().post(NotificationCenter::kStatusBarOrientationDidChange);
    EXPECT_FLOAT_EQ(application->getViewSize().x, 1334);
    EXPECT_FLOAT_EQ(application->getViewSize().y, 750);
    host::Screen::getMain().setSize(host::Size{375, 667});
    host::HostDevice::getInstance().setOrientation(host::HostDevice::kOrientationPortrait);
    NotificationCenter::getDefault().post(NotificationCenter::kStatusBarOrientationDidChange);
    EXPECT_FLOAT_EQ(application->getViewSize().x, 750);
}

// The language is picked by the leading part of the first preferred entry, so "zh-Hans-CN" gives
// Chinese. "sv-SE" has no match and gives English, although "fr" stands second in the list: later
// entries are not tried. The code itself is returned unshortened.
TEST_F(ApplicationTest, LanguagesComeFromThePreferredLanguages) {
    struct Case {
        const char* preferred;
        Application::LanguageType language;
    };
    const Case cases[] = {
        {"zh-Hans-CN", Application::LanguageType::CHINESE}, {"en-GB", Application::LanguageType::ENGLISH},
        {"pt-BR", Application::LanguageType::PORTUGUESE},   {"nb", Application::LanguageType::NORWEGIAN},
        {"bg", Application::LanguageType::BULGARIAN},       {"sv-SE", Application::LanguageType::ENGLISH},
        {"", Application::LanguageType::ENGLISH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferred);
        host::UserDefaults::getStandard().setStringArray(host::UserDefaults::kLanguagesKey, {c.preferred, "fr"});
        EXPECT_EQ(application->getCurrentLanguageCode(), c.preferred);
        EXPECT_EQ(application->getCurrentLanguage(), c.language);
    }
}

TEST_F(ApplicationTest, TabletsArePlatformFive) {
    EXPECT_EQ(application->getPlatform(), Application::Platform::IPHONE);
    host::HostDevice::getInstance().setUserInterfaceIdiom(host::HostDevice::kIdiomPad);
    // Compared as a number, so that renumbering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(application->getPlatform()), 5);
    host::HostDevice::getInstance().setUserInterfaceIdiom(host::HostDevice::kIdiomPhone);
}

// The top inset arrives in x and the bottom one in z. With system version 10.3 the same insets
// must be ignored and give zeros. The version and the insets are put back at the end.
TEST_F(ApplicationTest, SafeAreaEdgesComeFromTheViewOnSystemsThatHaveThem) {
    host::HostDevice& device = host::HostDevice::getInstance();
    device.setSafeAreaInsets(host::EdgeInsets{44, 0, 34, 0});
    const Vec4 edges = Device::getSafeAreaEdge();
    EXPECT_FLOAT_EQ(edges.x, 44);
    EXPECT_FLOAT_EQ(edges.z, 34);
    device.setSystemVersion("10.3");
    const Vec4 old = Device::getSafeAreaEdge();
    EXPECT_FLOAT_EQ(old.x, 0);
    EXPECT_FLOAT_EQ(old.z, 0);
    device.setSystemVersion("14.0");
    device.setSafeAreaInsets(host::EdgeInsets{});
}

void quitFromScript(const v8::FunctionCallbackInfo<v8::Value>&) { Application::quit(); }

// Runs in the child process. Status 3 means the engine did not start and 4 that evalString
// returned, so the expected 0 can come from neither of these exits. The callback is added before
// start so that quitNow is defined when the script runs.
void runScriptThatQuits() {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->addRegisterCallback([](se::Object* global) {
        global->defineFunction("quitNow", quitFromScript);
        return true;
    });
    if (!engine->start()) std::exit(3);
    engine->evalString("quitNow(); 'still running'", -1, nullptr, nullptr);
    std::exit(4);
}

TEST_F(ApplicationTest, QuittingFromInsideScriptEndsWithStatusZero) {
    // In this style the child runs the test binary anew up to the death statement, so it has its
    // own application and script engine and does not inherit the parent's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runScriptThatQuits(), ::testing::ExitedWithCode(0), "");
}

// What may still come once the application and its script engine are gone (an event
// file's touch after its terminate, a late tick): none of it may make the engine again,
// which would initialise V8 a second time.
struct AfterTheEndCase {
    const char* name;
    void (*arrive)();
};

// Every row gets a child process of its own in the test below, so no arrival can hide the effect
// of another.
const AfterTheEndCase kAfterTheEnd[] = {
    {"a touch", [] { EventDispatcher::dispatchTouchEvent(TouchEvent{{TouchInfo{10, 20, 0}}, TouchEvent::BEGAN}); }},
    {"a tick", [] { EventDispatcher::dispatchTickEvent(1.0f / 60); }},
    {"a resize", [] { EventDispatcher::dispatchResizeEvent(100, 200); }},
    {"a rotation", [] { EventDispatcher::dispatchOrientationChangeEvent(1); }},
    {"a pause and a resume", [] {
         EventDispatcher::dispatchOnPauseEvent();
         EventDispatcher::dispatchOnResumeEvent();
     }},
    {"a start of the engine", [] { se::ScriptEngine::getInstance()->start(); }},
};

// 0 when nothing could run script afterwards either.
void arriveAfterTheEnd(const AfterTheEndCase& row, TestApplication* ending) {
    // Happens in the child process alone. The parent's application stays alive for the next row
    // and for TearDownTestSuite.
    delete ending;
    row.arrive();
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    // Status 5 reports an engine that is valid again or that still evaluates a script.
    std::exit(engine->isValid() || engine->evalString("1") ? 5 : 0);
}

TEST_F(ApplicationTest, NothingAfterTheEndMakesTheEngineAgain) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const AfterTheEndCase& row : kAfterTheEnd) {
        SCOPED_TRACE(row.name);
        EXPECT_EXIT(arriveAfterTheEnd(row, application), ::testing::ExitedWithCode(0), "");
    }
}

// Pixels are divided by the scale and the fraction is dropped, not rounded: 1125 / 3 is 375, while
// 1001 / 2 = 500.5 becomes 500 and 999 / 2 = 499.5 becomes 499.
TEST(MainLoopTest, TheWindowSizeIsInWholePoints) {
    EXPECT_EQ(MainLoop::windowSizeScript(Vec2(1125, 2436), 3, 1), "window.innerWidth = 375; window.innerHeight = 812;");
    EXPECT_EQ(MainLoop::windowSizeScript(Vec2(750, 1334), 2, 1), "window.innerWidth = 375; window.innerHeight = 667;");
    EXPECT_EQ(MainLoop::windowSizeScript(Vec2(1001, 999), 2, 1), "window.innerWidth = 500; window.innerHeight = 499;");
}

}  // namespace
}  // namespace kite
