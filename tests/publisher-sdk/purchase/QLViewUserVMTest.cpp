/*
 * Plays the account and payment calls of QLViewUserVM from start to end against a scripted server
 * and a simulated store. A purchase runs from the order request through the store's sheet to the
 * upload of the receipt, and leaves the store's list once the server has accepted it. The order
 * manager, the order table, the store and the user record are shared by the process, so SetUp and
 * TearDown bring them to a known state. Answers arrive while the main loop runs, so tests pump
 * until a condition holds before they count requests.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app/HostTimers.h"
#include "host/device/UrlOpener.h"
#include "host/store/PaymentQueue.h"
#include "host/ui/UiDriver.h"
#include "host/ui/Window.h"
#include "host/ui/ViewSelector.h"
#include "host/urlsession/UrlError.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/facade/QLCarrierAuthPage.h"
#include "publisher-sdk/facade/QLCarrierLoginClient.h"
#include "publisher-sdk/facade/QuillanePort.h"
#include "publisher-sdk/purchase/AppleOrderDB_Purchasing.h"
#include "publisher-sdk/purchase/AppleOrderMgr.h"
#include "publisher-sdk/purchase/QLViewUserVM.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "tests/publisher-sdk/support/SdkServersTest.h"
#include "tests/publisher-sdk/view/SdkScreen.h"

namespace kite {
namespace sdk {
namespace {

// Stands in for the game: it keeps the event numbers in the order they came, and answers through
// storeOnly whether purchases must go to the store whatever the amount.
class RecordingDelegate : public QuillaneDelegate {
public:
    void QlSDKEventType(int64_t type, const ValueMap&) override { events.push_back(type); }
    bool getServiceStatus() override { return storeOnly; }
    std::vector<int64_t> events;
    bool storeOnly = false;
};

// What the caller's blocks received.
struct Blocks {
    int successes = 0;
    int failures = 0;
    bool failedWithNull = false;
    QLViewUserVM::Success success() {
        // The block holds a pointer to this object, so the object must live until the call has
        // answered. Tests that use it read the counts straight after the call, without pumping.
        return [this](const Value&) { ++successes; };
    }
    QLViewUserVM::Failure failure() {
        return [this](const host::UrlError* error) {
            // A null error is told apart from an error object because the calls differ in what
            // they hand over when they refuse input. The flag describes the latest failure only.
            ++failures;
            failedWithNull = error == nullptr;
        };
    }
};

class QLViewUserVMTest : public testing::SdkServersTest {
protected:
    void SetUp() override {
        SdkServersTest::SetUp();
        QLSdkConfig::instance().appID = "1001";
        QLSdkConfig::instance().channelID = "7";
        delegate = std::make_shared<RecordingDelegate>();
        QuillanePort::instance()->setDelegate(delegate);
        // A purchase left open by an earlier test would make the next order be dropped, so the
        // mark is cleared by hand.
        AppleOrderMgr::shareInstance().isPurchasing = false;
        // The table is closed before its folder changes. The store gets the same folder further
        // down, so the rows and the transactions of one test lie side by side.
        AppleOrderDB_Purchasing::shareInstance().close();
        AppleOrderDB_Purchasing::shareInstance().setFolder(folder);
        AppleOrderMgr::shareInstance().reset();
        store().reset();
        store().setFolder(folder);
        store().setProducts({{"com.kite.gems", "60 gems", "6"}});
        QLUserInfo& user = QLUserInfo::instance();
        user.chpay.clear();
        user.checkSingleAmount.clear();
        user.amount.clear();
        user.url.clear();
    }

    void TearDown() override {
        QuillanePort::destroyInstance();
        AppleOrderDB_Purchasing::shareInstance().close();
        AppleOrderDB_Purchasing::shareInstance().setFolder("");
        AppleOrderMgr::shareInstance().reset();
        store().reset();
        store().setFolder("");
        SdkServersTest::TearDown();
    }

    bool showsMessage(const std::string& text) {
        // The text must match the label whole, and it goes into the selector as it stands, so it
        // must not hold a double quote.
        auto selector = host::ViewSelector::parse("QLProgressHUD UILabel[text=\"" + text + "\"]");
        return selector && selector->findIn(host::Window::getVisibleWindows()) != nullptr;
    }

    std::vector<std::string> requestedPaths() {
        std::vector<std::string> paths;
        for (const Value& request : sdkRequests()) paths.push_back(request.getMap().at("path").toString());
        return paths;
    }

    // Plays the main loop until the server has seen the path.
    void waitForRequest(const std::string& path) {
        // A request seen before the call counts too: this waits for the path to be there at all,
        // not for a new one.
        EXPECT_TRUE(pump().until([&] {
            for (const std::string& seen : requestedPaths()) {
                if (seen == path) return true;
            }
            return false;
        })) << path;
    }

    static host::PaymentQueue& store() { return host::PaymentQueue::getDefault(); }

    // Buys through the sheet once the store has shown it.
    void answerSheet(const char* choice) {
        // Works for either button of the sheet. The sheet comes up only after the order and the
        // product list were answered, hence the wait; if it never comes, the expectation fails and
        // nothing is tapped.
        auto selector = host::ViewSelector::parse(std::string("UIButton[title=\"") + choice + "\"]");
        host::View* button = nullptr;
        EXPECT_TRUE(pump().until([&] {
            button = selector->findIn(host::Window::getVisibleWindows());
            return button != nullptr;
        }));
        if (button != nullptr) host::UiDriver::tap(*button);
    }

    std::vector<ValueMap> uploads() {
        std::vector<ValueMap> found;
        for (const Value& request : sdkRequests()) {
            if (request.getMap().at("path").toString() == "/paycallback/1001/appstore") {
                found.push_back(request.getMap().at("params").getMap());
            }
        }
        return found;
    }

    // Buys through the sheet and waits until the server's refusal of the receipt was
    // answered: two timers follow the purchase, the order overlay's fade on the game's
    // screen as the purchase is delivered and the retry the refusal schedules.
    void buyUntilTheRefusalIsAnswered() {
        AppleOrderMgr::shareInstance().loadConfig();
        QLViewUserVM::getAppleOrder(order("6"));
        answerSheet("Buy");
        host::HostTimers& clock = host::HostTimers::getMain();
        // Counted after the tap and before the loop runs, so the difference holds only the timers
        // added by the delivery and the refusal. Seeing the upload alone would not do: the refusal
        // may still be on its way back, and a clock moved then would run ahead of the retry.
        const size_t timers = clock.getPendingCount();
        EXPECT_TRUE(pump().until([&] { return uploads().size() == 1 && clock.getPendingCount() >= timers + 2; }));
    }

    // The transaction ids the fixture's server credited, in order.
    std::vector<std::string> credited() {
        std::vector<std::string> ids;
        const Value answer = fixture->controlJson("/credited");
        // An answer that is not a list counts as nothing credited.
        if (answer.getType() != Value::Type::VECTOR) return ids;
        for (const Value& id : answer.getVector()) ids.push_back(id.toString());
        return ids;
    }

    static QLOrderInfo order(const std::string& money) {
        QLOrderInfo order;
        order.cpOrderID = "cp-1";
        order.money = money;
        // Has to be the product SetUp gives the store, or the purchase ends before a sheet is
        // shown.
        order.productID = "com.kite.gems";
        return order;
    }

    SdkScreen screen;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(QLViewUserVMTest, BadInputIsRefusedWithItsMessageBeforeAnyRequest) {
    const std::string good = "abc123";
    const std::string phone = "13800138000";
    struct Row {
        const char* label;
        std::function<void(Blocks&)> operation;
        const char* message;
        // True where the failure block is called with a null error. The real-name and set-password
        // rows call no block at all, and the code request passes an error object, so false covers
        // both.
        bool failureWithNull;
    };
    // Each row breaks one rule and meets the others, so the message shows which check caught it.
    // The number after the phone in VMBindPhoneWithPwd matters: with 0 an empty password passes
    // and the empty code is found, with 3 the password itself is checked.
    const Row rows[] = {
        {"account login, empty account", [](Blocks& b) { QLViewUserVM::VMLoginWithAcount("", "abc123", "", 2, 0, b.success(), b.failure()); }, "账户不能为空", true},
        {"phone login, bad phone", [](Blocks& b) { QLViewUserVM::VMLoginWithAcount("123", "abc123", "", 1, 1, b.success(), b.failure()); }, "手机号码格式不正确", true},
        {"sms login, empty code, password not looked at", [&](Blocks& b) { QLViewUserVM::VMLoginWithAcount(phone, "", "", 1, 3, b.success(), b.failure()); }, "请输入验证码", true},
        {"password login, short password", [&](Blocks& b) { QLViewUserVM::VMLoginWithAcount("player", "abc", "", 2, 1, b.success(), b.failure()); }, "密码应是6-18位数字字母组合", true},
        {"real name, empty name", [](Blocks& b) { QLViewUserVM::VMAuthenticationWithUserName("", "11010519491231002X", b.success(), b.failure()); }, "姓名不能为空", false},
        {"real name, bad id", [](Blocks& b) { QLViewUserVM::VMAuthenticationWithUserName("张三", "123", b.success(), b.failure()); }, "身份证号码格式不正确", false},
        {"set password, bad password", [](Blocks& b) { QLViewUserVM::VMSetPassword("abc", "abc", b.success(), b.failure()); }, "密码应是6-18位数字字母组合", false},
        {"set password, differing", [](Blocks& b) { QLViewUserVM::VMSetPassword("abc123", "abc124", b.success(), b.failure()); }, "新密码和确认密码不一致", false},
        {"change password, empty", [](Blocks& b) { QLViewUserVM::VMModifyPassword("", "abc123", "abc123", b.success(), b.failure()); }, "密码不能为空", true},
        {"change password, differing", [](Blocks& b) { QLViewUserVM::VMModifyPassword("old111", "abc123", "abc124", b.success(), b.failure()); }, "新密码和确认密码不一致", true},
        {"change password, bad new", [](Blocks& b) { QLViewUserVM::VMModifyPassword("old111", "abc", "abc", b.success(), b.failure()); }, "密码应是6-18位数字字母组合", true},
        {"recover, bad phone", [&](Blocks& b) { QLViewUserVM::VMModifyPasswordWithPhone(good, "1", "1234", b.success(), b.failure()); }, "手机号码格式不正确", true},
        {"recover, bad password", [&](Blocks& b) { QLViewUserVM::VMModifyPasswordWithPhone("abc", phone, "1234", b.success(), b.failure()); }, "密码应是6-18位数字字母组合", true},
        {"recover, empty code", [&](Blocks& b) { QLViewUserVM::VMModifyPasswordWithPhone(good, phone, "", b.success(), b.failure()); }, "验证码不能为空", true},
        {"bind, bad phone", [](Blocks& b) { QLViewUserVM::VMBindPhoneWithPwd("", "1234", "1", 0, b.success(), b.failure()); }, "手机号码格式不正确", true},
        {"bind guest, bad password", [&](Blocks& b) { QLViewUserVM::VMBindPhoneWithPwd("abc", "1234", phone, 3, b.success(), b.failure()); }, "密码应是6-18位数字字母组合", true},
        {"bind, empty code", [&](Blocks& b) { QLViewUserVM::VMBindPhoneWithPwd("", "", phone, 0, b.success(), b.failure()); }, "验证码不能为空", true},
        {"sms code, bad phone", [](Blocks& b) { QLViewUserVM::VMGetCaptchaByPhoneNum("12", 0, b.success(), b.failure()); }, "手机号码格式不正确", false},
    };
    for (const Row& row : rows) {
        Blocks blocks;
        row.operation(blocks);
        EXPECT_TRUE(showsMessage(row.message)) << row.label;
        EXPECT_EQ(blocks.successes, 0) << row.label;
        const bool isCaptcha = std::string(row.label).rfind("sms code", 0) == 0;
        // The code request hands over an empty error object rather than none.
        EXPECT_EQ(blocks.failures, row.failureWithNull || isCaptcha ? 1 : 0) << row.label;
        EXPECT_EQ(blocks.failedWithNull, row.failureWithNull) << row.label;
    }
    EXPECT_TRUE(sdkRequests().empty());
}

TEST_F(QLViewUserVMTest, OnlyTheNetworkFailuresThePlayerCanActOnAreShown) {
    const std::pair<host::UrlErrorCode, const char*> rows[] = {
        {host::UrlErrorCode::NotConnectedToInternet, "当前暂无网络连接"},
        {host::UrlErrorCode::TimedOut, "网络超时"},
    };
    for (const auto& row : rows) {
        const host::UrlError error(row.first);
        QLViewUserVM::showErrorMsg(&error);
        EXPECT_TRUE(showsMessage(row.second)) << row.second;
    }
    // A second screen with a window of its own: the two messages above may still hang on the
    // first, so only this window is searched. A cancelled request and a missing error both stay
    // silent.
    SdkScreen quiet;
    const host::UrlError cancelled(host::UrlErrorCode::Cancelled);
    QLViewUserVM::showErrorMsg(&cancelled);
    QLViewUserVM::showErrorMsg(nullptr);
    EXPECT_EQ(host::ViewSelector::parse("QLProgressHUD")->findIn({quiet.window.get()}), nullptr);
}

TEST_F(QLViewUserVMTest, ARefusedLoginShowsTheServersMessageAndStoresNothing) {
    scriptSdk("/login/1001", 200, R"({"ret":1,"msg":"账号或密码错误"})", "application/json");
    auto outcome = std::make_shared<Outcome>();
    auto both = blocks(outcome);
    QLViewUserVM::VMLoginWithAcount("player", "abc123", "", 2, 1, both.first, both.second);
    wait(outcome);
    // The server did answer, so the refusal reaches the caller as an answer and not as a network
    // failure; the message on the screen comes on top of that.
    EXPECT_TRUE(outcome->answer.has_value());
    EXPECT_TRUE(showsMessage("账号或密码错误"));
    EXPECT_FALSE(QLUserInfo::instance().getGameAccount().has_value());
    // One request in all: a refused login asks for no pay way and sends no report.
    EXPECT_EQ(requestedPaths(), std::vector<std::string>{"/login/1001"});
}

TEST_F(QLViewUserVMTest, AnAccountLoginRecordsThePlayerThenAsksThePayWayAndReportsTheRole) {
    scriptSdk("/channelPay/1001", 200, R"({"ret":0,"chpay":1,"checkSingleAmount":1,"amount":"100","url":"https://pay.kite.test/c"})",
              "application/json");
    auto outcome = std::make_shared<Outcome>();
    auto both = blocks(outcome);
    QLViewUserVM::VMLoginWithAcount("player", "abc123", "", 2, 1, both.first, both.second);
    wait(outcome);
    // Both requests follow the login without the caller waiting for them and may come in either
    // order. Each is therefore awaited by its path, and only the login's own place, the first, is
    // checked below.
    waitForRequest("/api/analytics/userLog/report/1001");
    waitForRequest("/channelPay/1001");
    QLUserInfo& user = QLUserInfo::instance();
    EXPECT_TRUE(showsMessage("登录成功"));
    EXPECT_EQ(user.getGameAccount().value_or(""), "player");
    EXPECT_EQ(user.getGamePwd(), QLStringUtils::md5Str("abc123"));
    EXPECT_EQ(user.gameRoleReportID, "r1");
    // That the server has seen the request does not mean its answer was read, so the amount is
    // awaited. The chpay checked next comes from the same answer, sent as the number 1 and kept as
    // text.
    EXPECT_TRUE(pump().until([&] { return user.amount == "100"; }));
    EXPECT_EQ(user.chpay, "1");
    EXPECT_FALSE(AppleOrderMgr::shareInstance().isPurchasing);
    const std::vector<std::string> paths = requestedPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), "/login/1001");
    // A password login tells the game no event, in contrast to the guest and code logins of the
    // next test.
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(QLViewUserVMTest, TheDelegateHearsTheEventsOfItsSteps) {
    struct Row {
        const char* label;
        std::function<void(QLViewUserVM::Success, QLViewUserVM::Failure)> operation;
        int64_t event;
    };
    const Row rows[] = {
        {"guest login", [](auto s, auto f) { QLViewUserVM::VMLoginWithAcount("", "", "", 3, 0, s, f); }, 1},
        {"sms login of a phone account",
         [this](auto s, auto f) {
             // Scripted inside the row, so the guest login before it still gets the fixture's
             // usual answer.
             scriptSdk("/login/1001", 200, R"({"ret":0,"msg":"ok","token":"t","userID":"u1","id":"r1","accountType":1})",
                       "application/json");
             QLViewUserVM::VMLoginWithAcount("13800138000", "", "1234", 1, 3, s, f);
         },
         2},
        {"sms code", [](auto s, auto f) { QLViewUserVM::VMGetCaptchaByPhoneNum("13800138000", 3, s, f); }, 3},
        {"real name", [](auto s, auto f) { QLViewUserVM::VMAuthenticationWithUserName("张 三\n", "11010519491231002X", s, f); }, 4},
    };
    for (const Row& row : rows) {
        delegate->events.clear();
        call(row.operation);
        EXPECT_EQ(delegate->events, std::vector<int64_t>{row.event}) << row.label;
    }
    // The login's own reports (role, events) are sent without waiting and may reach the
    // server after the real-name call: it is found by its parameter, not by its place.
    std::vector<std::string> names;
    for (const Value& request : sdkRequests()) {
        const ValueMap& params = request.getMap().at("params").getMap();
        auto name = params.find("realName");
        if (name != params.end()) names.push_back(name->second.toString());
    }
    // The space and the line break typed inside the name are gone before it is sent.
    EXPECT_EQ(names, std::vector<std::string>{"张三"});
}

TEST_F(QLViewUserVMTest, LoggingOutForgetsTheSession) {
    QLUserInfo& user = QLUserInfo::instance();
    user.setToken(std::string("session"));
    user.userID = "u1";
    QLViewUserVM::VMLogOut();
    EXPECT_EQ(user.getToken().value_or(""), "");
    EXPECT_EQ(user.userID, "");
}

TEST_F(QLViewUserVMTest, APurchaseGoesToTheStoreOrTheChannelPage) {
    struct Row {
        const char* label;
        bool storeOnly;
        const char* chpay;
        const char* money;
        const char* path;
    };
    // The limit is 100 and itself counts as within: 100 stays with the store, 101 goes to the
    // channel, and so does 100.5, which a comparison of whole numbers would let pass. The first
    // two rows use 500 to show that the game's wish and a chpay of 0 each overrule the limit.
    const Row rows[] = {
        {"the game asks for the store", true, "1", "500", "/requestPay/1001/appstore"},
        {"no channel payment", false, "0", "500", "/requestPay/1001/appstore"},
        {"within the amount", false, "1", "100", "/requestPay/1001/appstore"},
        {"above the amount", false, "1", "101", "/channel/order/1001"},
        {"a fraction above the amount", false, "1", "100.5", "/channel/order/1001"},
    };
    QLUserInfo& user = QLUserInfo::instance();
    host::UrlOpener& opener = host::UrlOpener::getInstance();
    AppleOrderMgr::shareInstance().loadConfig();
    for (const Row& row : rows) {
        // Forgets the requests of the row before, so the list at the end holds this row's only.
        // The channel's answer is scripted again after it.
        fixture->control("/reset");
        scriptSdk("/channel/order/1001", 200, R"({"ret":0,"url":"https://pay.kite.test/page"})", "application/json");
        delegate->storeOnly = row.storeOnly;
        user.chpay = row.chpay;
        user.checkSingleAmount = "1";
        user.amount = "100";
        user.url = serverUrl("/channel/order/1001");
        const size_t opened = opener.getOpenedUrls().size();
        QLViewUserVM::VMBuy(order(row.money));
        // Each row plays its purchase to the end: an order answer, product list or payment
        // still on its way would land in the next row, or in the next test.
        if (std::string(row.path) == "/channel/order/1001") {
            EXPECT_TRUE(pump().until([&] { return opener.getOpenedUrls().size() == opened + 1; })) << row.label;
        } else {
            answerSheet("Cancel");
            EXPECT_TRUE(pump().until([&] {
                // Both have to settle: the store's list empties when the cancelled payment is
                // finished, and the guard must be down or the next row's order would be dropped.
                return store().getTransactions().empty() && !AppleOrderMgr::shareInstance().isPurchasing;
            })) << row.label;
        }
        EXPECT_EQ(requestedPaths(), std::vector<std::string>{row.path}) << row.label;
    }
}

TEST_F(QLViewUserVMTest, TheChannelPageOfTheAnswerIsOpened) {
    scriptSdk("/channel/order/1001", 200, R"({"ret":0,"url":"https://pay.kite.test/page"})", "application/json");
    QLUserInfo& user = QLUserInfo::instance();
    user.chpay = "1";
    user.checkSingleAmount = "1";
    user.amount = "100";
    // This is where the order is sent; the page opened afterwards is the one named in the answer.
    user.url = serverUrl("/channel/order/1001");
    host::UrlOpener& opener = host::UrlOpener::getInstance();
    const size_t opened = opener.getOpenedUrls().size();
    QLViewUserVM::VMBuy(order("101"));
    EXPECT_TRUE(pump().until([&] { return opener.getOpenedUrls().size() == opened + 1; }));
    EXPECT_EQ(opener.getOpenedUrls().back(), "https://pay.kite.test/page");
}

TEST_F(QLViewUserVMTest, AStoreOrderTheServerRefusesEndsThePurchase) {
    // Here ret is text, while other scripts send it as a number; it is read as a refusal all the
    // same.
    scriptSdk("/requestPay/1001/appstore", 200, R"({"ret":"1","msg":"商品已下架"})", "application/json");
    QLViewUserVM::getAppleOrder(order("6"));
    // Set as soon as the order is asked for, before any answer, which is what stops the second
    // call.
    EXPECT_TRUE(AppleOrderMgr::shareInstance().isPurchasing);
    // A second order while one runs is not sent.
    QLViewUserVM::getAppleOrder(order("6"));
    EXPECT_TRUE(pump().until([] { return !AppleOrderMgr::shareInstance().isPurchasing; }));
    EXPECT_TRUE(showsMessage("商品已下架"));
    EXPECT_EQ(requestedPaths().size(), 1u);
}

TEST_F(QLViewUserVMTest, APurchaseIsFinishedOnlyOnceTheServerAcceptedItsReceipt) {
    AppleOrderMgr::shareInstance().loadConfig();
    QLViewUserVM::getAppleOrder(order("6"));
    answerSheet("Buy");
    EXPECT_TRUE(pump().until([&] { return uploads().size() == 1; }));
    // The transaction leaves the store's list only after the upload was accepted, so this is
    // awaited second.
    EXPECT_TRUE(pump().until([&] { return store().getTransactions().empty(); }));
    // The row outlives the finished purchase; it is the next order for the same product that
    // replaces it.
    const auto rows = AppleOrderDB_Purchasing::shareInstance().getPurchasingInfoFromDBWith("com.kite.gems");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].orderId, "SDK-1");
    EXPECT_EQ(uploads()[0].at("cpOrderID").toString(), "SDK-1");
    EXPECT_EQ(uploads()[0].at("money").toString(), "6");
    EXPECT_FALSE(uploads()[0].at("transactionReceipt").toString().empty());
    EXPECT_FALSE(AppleOrderMgr::shareInstance().isPurchasing);
    // The upload names the store's transaction as platformOrderID, and the server credits under
    // that id, once.
    EXPECT_EQ(credited(), (std::vector<std::string>{uploads()[0].at("platformOrderID").toString()}));
}

// The server checks the receipt's signature: one the store signed under another key is
// refused, and the purchase waits unfinished, uncredited.
TEST_F(QLViewUserVMTest, AReceiptTheServerCannotVerifyLeavesThePurchaseUnfinished) {
    store().setReceiptKey("another-key");
    buyUntilTheRefusalIsAnswered();
    store().setReceiptKey(host::PaymentQueue::kDefaultReceiptKey);
    ASSERT_EQ(store().getTransactions().size(), 1u);
    EXPECT_EQ(store().getTransactions()[0].transactionState, host::PaymentTransaction::kPurchased);
    EXPECT_TRUE(credited().empty());
}

TEST_F(QLViewUserVMTest, ARefusedReceiptIsSentOnceMoreAndThenLeftForTheNextDelivery) {
    scriptSdk("/paycallback/1001/appstore", 200, R"({"ret":1,"msg":"retry"})", "application/json");
    buyUntilTheRefusalIsAnswered();
    host::HostTimers& clock = host::HostTimers::getMain();
    // Stops a tenth of a second short of the retry to show that it does not come early; the tenth
    // added below brings it.
    clock.advance(AppleOrderMgr::kRetrySeconds - 0.1);
    pump().settle();
    EXPECT_EQ(uploads().size(), 1u);
    clock.advance(0.1);
    EXPECT_TRUE(pump().until([&] { return uploads().size() == 2; }));
    const size_t afterRetry = clock.getPendingCount();
    pump().settle();
    EXPECT_TRUE(pump().until([&] { return clock.getPendingCount() <= afterRetry; }));
    // Ten more intervals would bring out any further try. The count stays at 2, so one delivery
    // leads to one retry and not to a loop.
    clock.advance(AppleOrderMgr::kRetrySeconds * 10);
    pump().settle();
    EXPECT_EQ(uploads().size(), 2u);
    ASSERT_EQ(store().getTransactions().size(), 1u);
    EXPECT_EQ(store().getTransactions()[0].transactionState, host::PaymentTransaction::kPurchased);

    // The next launch hears it again after the login and uploads it with its own order.
    scriptSdk("/paycallback/1001/appstore", 200, R"({"ret":0,"msg":"ok"})", "application/json");
    // Resetting both stands for a new launch. The transaction is not lost by it, because the store
    // still has its folder; loadConfig listens to the store again and so has the purchase
    // delivered anew.
    AppleOrderMgr::shareInstance().reset();
    store().reset();
    AppleOrderMgr::shareInstance().loadConfig();
    EXPECT_TRUE(pump().until([&] { return uploads().size() == 3; }));
    EXPECT_EQ(uploads()[2].at("cpOrderID").toString(), "SDK-1");
    EXPECT_TRUE(pump().until([&] { return store().getTransactions().empty(); }));
}

TEST_F(QLViewUserVMTest, ACancelledPaymentIsFinishedAtOnceAndTheGameHearsState2) {
    struct PayDelegate : RecordingDelegate {
        void QLPayProductWithOrderId(const std::string& orderId, int64_t status) override {
            payments.emplace_back(orderId, status);
        }
        std::vector<std::pair<std::string, int64_t>> payments;
    };
    auto payDelegate = std::make_shared<PayDelegate>();
    QuillanePort::instance()->setDelegate(payDelegate);
    AppleOrderMgr::shareInstance().loadConfig();
    QLViewUserVM::getAppleOrder(order("6"));
    answerSheet("Cancel");
    // Two calls are awaited: the cancellation is the second word the game gets about this order,
    // and the check looks at that last one.
    EXPECT_TRUE(pump().until([&] { return payDelegate->payments.size() == 2; }));
    EXPECT_EQ(payDelegate->payments.back(), std::make_pair(std::string("SDK-1"), int64_t{2}));
    EXPECT_TRUE(store().getTransactions().empty());
    EXPECT_FALSE(AppleOrderMgr::shareInstance().isPurchasing);
    EXPECT_TRUE(uploads().empty());
}

// A login or any delivered transaction lifts the one-order-at-a-time guard, so a second
// order may begin while the store still answers for the first: each payment carries the
// order it was asked for, never the latest one.
TEST_F(QLViewUserVMTest, EachPaymentCarriesTheOrderItWasAskedFor) {
    AppleOrderMgr& manager = AppleOrderMgr::shareInstance();
    manager.loadConfig();
    // Called directly, past the guard in getAppleOrder, which would drop the second order.
    manager.requestIAPWithOrderInfo(order("6"), "SDK-A");
    manager.requestIAPWithOrderInfo(order("6"), "SDK-B");
    std::vector<std::string> orders;
    EXPECT_TRUE(pump().until([&] {
        orders.clear();
        for (const host::PaymentTransaction& transaction : store().getTransactions()) {
            orders.push_back(transaction.applicationUsername);
        }
        return orders.size() == 2;
    }));
    std::sort(orders.begin(), orders.end());
    EXPECT_EQ(orders, (std::vector<std::string>{"SDK-A", "SDK-B"}));
    // Both sheets on the screen: nothing of the two orders is left on its way into the next
    // test, whose start puts the store and its sheets away.
    auto cancel = host::ViewSelector::parse("UIButton[title=\"Cancel\"]");
    EXPECT_TRUE(pump().until([&] {
        int sheets = 0;
        // Each window is searched by itself, because one search over them together gives a single
        // match and could not count two sheets. The comparison adds 0 or 1.
        for (host::Window* window : host::Window::getVisibleWindows()) sheets += cancel->findIn({window}) != nullptr;
        return sheets == 2;
    }));
}

TEST_F(QLViewUserVMTest, AProductTheStoreDoesNotKnowEndsThePurchaseWithAMessage) {
    store().setProducts({});
    AppleOrderMgr::shareInstance().loadConfig();
    QLViewUserVM::getAppleOrder(order("6"));
    // The order request itself goes through; it is the store that has no such product. The guard
    // is lifted afterwards, or no later purchase could begin.
    EXPECT_TRUE(pump().until([&] { return showsMessage("无法获取产品信息,购买失败"); }));
    EXPECT_FALSE(AppleOrderMgr::shareInstance().isPurchasing);
}

// A player killed after "Buy" and before the server's acceptance: the next run uploads the
// purchase after its login and finishes it; the run after that uploads nothing.
TEST_F(QLViewUserVMTest, APurchaseSurvivesAPlayerKilledBeforeTheServerAccepted) {
    const std::string marker = folder + "/bought";
    // The first entry is the child program's path and becomes its argv[0]. With the folder, the
    // product, the order id and the marker that makes the five arguments the child insists on.
    std::vector<std::string> arguments = {KITE_KILLED_PURCHASE_CHILD, folder, "com.kite.gems", "SDK-9", marker};
    std::vector<char*> argv;
    // These pointers lead into the strings above, so the strings must not be changed or moved
    // before the spawn. The list has to end with a null pointer.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // After the purchase the child waits for ever and does not end by itself. It is killed and
    // collected before the marker is checked, so a failed check leaves no process behind.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(std::filesystem::exists(marker));

    for (int run = 0; run < 2; ++run) {
        // Each round is a launch: the manager, the table and the store are reset, then loadConfig
        // starts over from the folder where the child left its row and its transaction. Round 0
        // uploads the purchase and finishes it; round 1 must find nothing left to send, so one
        // upload remains in total.
        AppleOrderMgr::shareInstance().reset();
        AppleOrderDB_Purchasing::shareInstance().close();
        store().reset();
        AppleOrderMgr::shareInstance().loadConfig();
        if (run == 0) {
            EXPECT_TRUE(pump().until([&] { return store().getTransactions().empty(); }));
        } else {
            pump().settle();
        }
    }
    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(uploads()[0].at("cpOrderID").toString(), "SDK-9");
    std::ifstream bought(marker);
    std::string transactionId;
    bought >> transactionId;
    EXPECT_EQ(uploads()[0].at("platformOrderID").toString(), transactionId);
    EXPECT_EQ(credited(), (std::vector<std::string>{transactionId}));
}

TEST_F(QLViewUserVMTest, TheCarrierLoginPrefetchesShowsItsPageAndLogsInWithTheToken) {
    auto events = [this] {
        std::vector<std::string> names;
        for (const Value& request : sdkRequests()) {
            const ValueMap& params = request.getMap().at("params").getMap();
            auto name = params.find("eventID");
            if (name != params.end()) names.push_back(name->second.toString());
        }
        return names;
    };
    auto logged = [&](const std::string& name) {
        return pump().until([&] {
            for (const std::string& seen : events()) {
                if (seen == name) return true;
            }
            return false;
        });
    };
    QLCarrierLoginClient& client = QLCarrierLoginClient::getShared();
    // With the first argument false the prefetch fails at once, with a null error and a report of
    // its own.
    client.configure(false, QLCarrierLoginClient::kSuccessCode, "carrier-token");
    Blocks withoutData;
    QLViewUserVM::vm_preTakeNumIfSuccess(withoutData.success(), withoutData.failure());
    EXPECT_TRUE(withoutData.failedWithNull);
    EXPECT_TRUE(logged("wren_auth_get_fail"));

    client.configure(true, QLCarrierLoginClient::kSuccessCode, "carrier-token");
    Blocks prefetch;
    QLViewUserVM::vm_preTakeNumIfSuccess(prefetch.success(), prefetch.failure());
    EXPECT_EQ(prefetch.successes, 1);

    auto outcome = std::make_shared<Outcome>();
    auto both = blocks(outcome);
    QLViewUserVM::vm_sendPhoneTokenToServiceIfSuccess(both.first, both.second);
    EXPECT_TRUE(logged("wren_view_auth_show"));
    auto find = [](const std::string& selector) {
        return host::ViewSelector::parse(selector)->findIn(host::Window::getVisibleWindows());
    };
    // This points to the live button and is used again once the box is ticked, so the page must
    // stay on the screen in between.
    host::View* login = find(std::string("QLCarrierAuthPage UIButton[title=\"") + QLCarrierAuthPage::kLoginButtonTitle + "\"]");
    ASSERT_NE(login, nullptr);
    host::UiDriver::tap(*login);  // the box is not ticked yet
    pump().settle();
    // An unticked box holds the login back with a message. It does not count as a failure, so the
    // caller's blocks stay silent and the page can be used again.
    EXPECT_FALSE(outcome->done);
    EXPECT_TRUE(showsMessage("请先阅读并勾选《用户协议》和《隐私协议》"));
    host::View* box = find("QLCarrierAuthPage UIButton#" + std::to_string(QLCarrierAuthPage::kCheckBoxTag));
    ASSERT_NE(box, nullptr);
    host::UiDriver::tap(*box);
    host::UiDriver::tap(*login);
    wait(outcome);
    EXPECT_TRUE(logged("wren_auth_suc"));
    bool sentToken = false;
    for (const Value& request : sdkRequests()) {
        const ValueMap& params = request.getMap().at("params").getMap();
        auto type = params.find("phoneType");
        auto token = params.find("phoneToken");
        if (type != params.end() && type->second.toString() == "2" && token != params.end() &&
            token->second.toString() == "carrier-token") {
            sentToken = true;
        }
    }
    EXPECT_TRUE(sentToken);
    // The client is shared by the process and keeps its settings, so it is set back to failing,
    // with no token.
    client.configure(false, QLCarrierLoginClient::kSuccessCode, "");
}

TEST_F(QLViewUserVMTest, APurchaseWithoutAnyOrderIsKeptNotFinishedUncredited) {
    AppleOrderMgr::shareInstance().loadConfig();
    // Paid straight at the store with an empty order id, and no order was saved in the table
    // before, so there is nothing to book the purchase to.
    store().addPayment("com.kite.gems", "");
    answerSheet("Buy");
    EXPECT_TRUE(pump().until([&] {
        const auto kept = store().getTransactions();
        return kept.size() == 1 && kept[0].transactionState == host::PaymentTransaction::kPurchased;
    }));
    // Shown on the screen, not in the store's sheet that has just closed.
    EXPECT_TRUE(pump().until([&] { return showsMessage("订单ID异常,请联系客服"); }));
    pump().settle();
    // Finishing it would take it off the store's list, and the paid item could no longer be
    // credited later.
    ASSERT_EQ(store().getTransactions().size(), 1u);
    EXPECT_EQ(store().getTransactions()[0].transactionState, host::PaymentTransaction::kPurchased);
    EXPECT_TRUE(uploads().empty());
}

TEST(QLViewUserVMAmountTest, AmountsCompareAsDecimalNumbers) {
    // Fractions are not cut off: 100.5 is above 100, and 6.5 is above 6. An empty amount and a
    // money text that is no number both count as not within, which sends neither to the store by
    // mistake of parsing them as 0.
    const struct {
        const char* amount;
        const char* money;
        bool within;
    } rows[] = {
        {"100", "100", true}, {"100", "101", false}, {"100", "100.5", false}, {"6", "6.5", false},
        {"6.5", "6", true},   {"", "1", false},      {"100", "abc", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(QLViewUserVM::isWithinStoreAmount(row.amount, row.money), row.within) << row.amount << " " << row.money;
    }
}

}  // namespace
}  // namespace sdk
}  // namespace kite
