/*
 * Checks the order in which an application's life cycle reaches its delegate and the notification
 * observers, and what a notification center does when an observer is removed in the middle of a
 * post. The fixture gathers delegate calls and one observed notification in a single list, so each
 * expected vector fixes their order relative to each other. Application and default center are
 * shared by the whole process, so the fixture has to undo its changes after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app/HostApplication.h"
#include "host/app/NotificationCenter.h"
#include "host/app/RunLoop.h"

namespace kite {
namespace host {
namespace {

// Records what the delegate is told and, through an observer, what is posted.
class RecordingDelegate : public ApplicationDelegate {
public:
    std::vector<std::string> calls;

    bool applicationDidFinishLaunchingWithOptions(HostApplication&, const RuntimeValue&) override {
        calls.push_back("launch");
        return true;
    }
    void applicationWillResignActive(HostApplication&) override { calls.push_back("resign"); }
    void applicationDidBecomeActive(HostApplication&) override { calls.push_back("active"); }
    void applicationDidEnterBackground(HostApplication&) override { calls.push_back("background"); }
    void applicationWillEnterForeground(HostApplication&) override { calls.push_back("foreground"); }
    void applicationWillTerminate(HostApplication&) override { calls.push_back("terminate"); }
    void applicationDidReceiveMemoryWarning(HostApplication&) override { calls.push_back("memory"); }
};

class HostApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostApplication::getShared().reset();
        token = NotificationCenter::getDefault().addObserver(NotificationCenter::kDidBecomeActive,
                                                             [this] { delegate.calls.push_back("posted active"); });
    }
    void TearDown() override {
        // The observer captures this fixture, while the default center lives on: left registered,
        // it would write into a destroyed delegate at a later post.
        NotificationCenter::getDefault().removeObserver(token);
        HostApplication::getShared().reset();
    }

    RecordingDelegate delegate;
    NotificationCenter::Token token = 0;
};

TEST_F(HostApplicationTest, LaunchTellsTheDelegateBeforeItPostsAndEndsActive) {
    HostApplication& application = HostApplication::getShared();
    application.launch(delegate);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch", "active", "posted active"}));
    EXPECT_EQ(application.getState(), HostApplication::State::Active);
}

TEST_F(HostApplicationTest, LifeCycleChangesFollowTheStates) {
    HostApplication& application = HostApplication::getShared();
    application.launch(delegate);
    // Drops the three launch entries, so the list below holds only what the following calls cause.
    delegate.calls.clear();
    application.becomeActive();      // already active: nothing
    application.enterBackground();   // resigns first
    application.resignActive();      // not active: nothing
    application.enterForeground();   // then becomes active again
    application.receiveMemoryWarning();
    application.terminate();
    application.terminate();         // only once
    application.becomeActive();      // nothing after termination
    // Eight calls leave seven entries: enterBackground gives two, enterForeground three, the
    // memory warning and the first terminate one each, the other four none.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"resign", "background", "foreground", "active",
                                                        "posted active", "memory", "terminate"}));
    EXPECT_TRUE(RunLoop::getMain().isStopped());
}

TEST(NotificationCenterTest, AnObserverRemovedDuringAPostIsNotCalled) {
    NotificationCenter center;
    std::vector<int> calls;
    // Declared ahead of the first observer, which captures it by reference and reads the token
    // only when a post runs it.
    NotificationCenter::Token second = 0;
    center.addObserver("n", [&] {
        calls.push_back(1);
        center.removeObserver(second);
    });
    second = center.addObserver("n", [&] { calls.push_back(2); });
    center.addObserver("other", [&] { calls.push_back(3); });
    // The first observer removes the second before its turn comes. The next post removes the same
    // token again, which must do no harm.
    center.post("n");
    center.post("n");
    EXPECT_EQ(calls, (std::vector<int>{1, 1}));
    EXPECT_EQ(center.getObserverCount("n"), 1u);
}

}  // namespace
}  // namespace host
}  // namespace kite
