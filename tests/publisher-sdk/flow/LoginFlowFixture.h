#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/app/HostApplication.h"
#include "host/app/HostTimers.h"
#include "host/ui/UiDriver.h"
#include "host/ui/ViewSelector.h"
#include "host/ui/Window.h"
#include "publisher-sdk/facade/QuillaneDelegate.h"
#include "publisher-sdk/facade/QuillanePort.h"
#include "publisher-sdk/flow/QLAntiAddiction.h"
#include "publisher-sdk/flow/QLLoginOperations.h"
#include "publisher-sdk/flow/QLUIManager.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "tests/publisher-sdk/support/SdkServersTest.h"
#include "tests/publisher-sdk/view/SdkScreen.h"

namespace kite {
namespace sdk {

// Compares the four numbers one by one, so a failure names the edge that is off. The comparison
// tolerates the last few bits of rounding in computed positions.
inline void expectFrame(const host::Rect& actual, const host::Rect& expected) {
    EXPECT_DOUBLE_EQ(actual.origin.x, expected.origin.x);
    EXPECT_DOUBLE_EQ(actual.origin.y, expected.origin.y);
    EXPECT_DOUBLE_EQ(actual.size.width, expected.size.width);
    EXPECT_DOUBLE_EQ(actual.size.height, expected.size.height);
}

// The view model as the login road sees it: calls are recorded and answered by the test,
// and a login it accepts stores the player as the view model does.
class ScriptedOperations : public QLLoginOperations {
public:
    // The two callbacks of the one login in flight. There is a single slot: a login started before
    // the answer overwrites the earlier callbacks, which then go unanswered.
    struct Pending {
        Success success;
        Failure failure;
    };

    void VMLoginWithToken(const std::string& token, Success success, Failure failure) override {
        calls.push_back("token:" + token);
        pending = {std::move(success), std::move(failure)};
    }
    // Runs the callback before returning, unlike the logins, which wait for the test.
    void vm_preTakeNum(Outcome outcome) override { outcome(preTakeNumAnswer); }
    void vm_sendPhoneTokenToService(Success success, Failure failure) override {
        calls.push_back("carrier");
        pending = {std::move(success), std::move(failure)};
    }
    // Succeeds at once and ignores the failure callback, so it leaves the pending slot alone.
    void VMapplyDeleteAccountWithIsDelete(bool isDelete, Success success, Failure) override {
        calls.push_back(std::string("withdraw:") + (isDelete ? "1" : "0"));
        success(Value(ValueMap{{"ret", Value(0)}}));
    }
    // Clears the token alone; phone number and real-name flags stay in the user record.
    void VMLogOut() override {
        calls.push_back("logout");
        QLUserInfo::instance().setToken(std::nullopt);
    }
    // Fails at once with a null error, so a count-down seen after it cannot depend on a successful
    // answer.
    void VMGetCaptchaByPhoneNum(const std::string& phone, int32_t action, Success, Failure failure) override {
        calls.push_back("captcha:" + phone + ":" + std::to_string(action));
        failure(nullptr);
    }
    void VMLoginWithAcount(const std::string& account, const std::string& password, const std::string& code,
                           int32_t loginType, int32_t phoneLoginType, Success success, Failure failure) override {
        // Empty fields keep their colons: a code login without a password reads
        // "login:13800138000::123456:1:3".
        calls.push_back("login:" + account + ":" + password + ":" + code + ":" + std::to_string(loginType) + ":" +
                        std::to_string(phoneLoginType));
        // Kept for accept, which otherwise could not know which account it is answering. Token and
        // carrier logins leave both values as they were.
        lastAccount = account;
        lastLoginType = loginType;
        pending = {std::move(success), std::move(failure)};
    }

    // Answers the pending request with "ret" 0 and the members.
    void accept(ValueMap members = {}) {
        // emplace does not overwrite, so a "ret" passed in by the test wins over the 0.
        members.emplace("ret", Value(0));
        if (lastLoginType == 1) QLUserInfo::instance().setPhoneNumber(lastAccount);
        // The slot is emptied before the callback runs, because the callback may start another
        // login; clearing afterwards would wipe that one out.
        Pending answering = std::move(pending);
        pending = {};
        answering.success(Value(members));
    }
    // A refusal is still an answer from the server, so it travels through the success callback
    // with a non-zero "ret"; fail takes the other road.
    void refuse() {
        Pending answering = std::move(pending);
        pending = {};
        answering.success(Value(ValueMap{{"ret", Value(1)}, {"msg", Value("no")}}));
    }
    void fail() {
        Pending answering = std::move(pending);
        pending = {};
        answering.failure(nullptr);
    }
    // rfind with position 0 can match only at the start of the entry, which makes this a prefix
    // test.
    size_t count(const std::string& prefix) const {
        size_t found = 0;
        for (const std::string& call : calls) found += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return found;
    }

    bool preTakeNumAnswer = false;
    std::vector<std::string> calls;
    Pending pending;
    std::string lastAccount;
    int32_t lastLoginType = 0;
};

// What the game hears, with what was on screen when a login arrived.
class RecordingGame : public QuillaneDelegate {
public:
    void QuillaneLoginWithResult(const ValueMap& result, const std::string& appId) override {
        heard.push_back("login");
        results.push_back(result);
        this->appId = appId;
        // Sampled inside the delegate call, because a check after the login could not tell whether
        // the banner came before or after the game was told.
        auto manager = QLUIManager::shareIns();
        bannerShownAtLogin = manager->getLastBanner() && manager->getLastBanner()->getSuperview();
        timerRunningAtLogin = manager->isMessageTimerRunning();
    }
    void QuillaneLoginOutWithResult(bool success) override { heard.push_back(success ? "logout:1" : "logout:0"); }
    void QuillaneBandPhoneSuccess(const std::string& phone) override { heard.push_back("bound:" + phone); }

    std::vector<std::string> heard;
    std::vector<ValueMap> results;
    std::string appId;
    bool bannerShownAtLogin = false;
    bool timerRunningAtLogin = false;
};

// A fresh installation and screen talking to the fixture's servers, with the login road's
// objects made anew.
class LoginFlowTest : public testing::SdkServersTest {
protected:
    // The old manager must go before setOperations, or the scripted object would land in the
    // instance being thrown away.
    void SetUp() override {
        SdkServersTest::SetUp();
        screen = std::make_unique<SdkScreen>();
        QLUIManager::destroyInstance();
        operations = std::make_shared<ScriptedOperations>();
        QLUIManager::shareIns()->setOperations(operations);
        game = std::make_shared<RecordingGame>();
        QuillanePort::instance()->setDelegate(game);
    }
    void TearDown() override {
        QLAntiAddiction::shareIns().stopReportTimer();
        QLUIManager::destroyInstance();
        QuillanePort::destroyInstance();
        host::HostApplication::getShared().reset();
        screen.reset();
        QLUserInfo& user = QLUserInfo::instance();
        // The user record is shared by the whole process; flags left set here would put extra
        // cards in the way of the next test's login.
        user.idCardAuth = user.enableIdCardAuth = user.forceIdCardAuth = user.enableOnlineLimit = 0;
        SdkServersTest::TearDown();
    }

    static host::View* find(const std::string& selector) {
        return host::ViewSelector::parse(selector)->findIn(host::Window::getVisibleWindows());
    }
    // False covers both a selector that matches nothing and a tap the driver reports as failed.
    static bool tap(const std::string& selector) {
        host::View* view = find(selector);
        return view != nullptr && host::UiDriver::tap(*view);
    }
    static void advance(double seconds) { host::HostTimers::getMain().advance(seconds); }
    std::shared_ptr<QLUIManager> manager() { return QLUIManager::shareIns(); }

    // The requests of a path that reached the server, counted once a later request of the
    // same serial queue has arrived.
    size_t settledCount(bool userCentre, const std::string& path);

    std::unique_ptr<SdkScreen> screen;
    std::shared_ptr<ScriptedOperations> operations;
    std::shared_ptr<RecordingGame> game;
};

}  // namespace sdk
}  // namespace kite
