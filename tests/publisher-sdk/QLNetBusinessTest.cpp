/*
 * Drives the SDK's network calls against a local test server and checks what the server recorded
 * of them. A test passes a lambda to call(), which hands it a success and a failure block and
 * returns the outcome; the test then reads the recorded requests through sdkRequests() or
 * lastParameters(). Two plain tests at the top check the web address filter and the amount
 * conversion with no server. Configuration, user, language list and time zone are process-wide, so
 * the fixture sets them before a test and puts them back afterwards, and tests that set a token
 * reset it at their end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/device/UrlOpener.h"
#include "host/device/UserDefaults.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/device/QLSdkDevice.h"
#include "publisher-sdk/network/QLLogMgr.h"
#include "publisher-sdk/network/QLNetBusiness.h"
#include "publisher-sdk/usercenter/QLUserCenterNet.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/util/QLJson.h"
#include "publisher-sdk/util/QLServerUrl.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "tests/publisher-sdk/support/FixtureServer.h"
#include "tests/publisher-sdk/support/SdkServersTest.h"

namespace kite {
namespace sdk {
namespace {

using Call = testing::SdkServersTest::Call;

// The accepted rows show that the scheme is matched without regard to case and that a query may
// follow the host directly. The refused rows lack a host or a second slash, use another scheme,
// are empty, or start with a blank, which is not trimmed.
TEST(QLServerUrlTest, OnlyWebAddressesAreOpened) {
    const std::pair<const char*, bool> cases[] = {
        {"http://sdk.kite.test/pay", true}, {"HTTPS://sdk.kite.test", true}, {"https://sdk.kite.test?x=1", true},
        {"https://", false},                {"https:///path", false},        {"http:/sdk.kite.test", false},
        {"ftp://sdk.kite.test", false},     {"javascript:alert(1)", false},  {"file:///etc/passwd", false},
        {"weixin://pay?x=1", false},        {"", false},                     {" https://sdk.kite.test", false},
    };
    host::UrlOpener& opener = host::UrlOpener::getInstance();
    for (const auto& row : cases) {
        // The opener is a singleton whose list may already hold addresses, so the test compares
        // its growth: one more entry for an accepted row, none for a refused one.
        const size_t opened = opener.getOpenedUrls().size();
        EXPECT_EQ(QLServerUrl::isWebAddress(row.first), row.second) << row.first;
        EXPECT_EQ(QLServerUrl::openInSystem(row.first, "pay page"), row.second) << row.first;
        EXPECT_EQ(opener.getOpenedUrls().size(), opened + (row.second ? 1 : 0)) << row.first;
    }
}

// The amount passes through a float, yet must be written with the fewest digits that still name
// that float. The float nearest to 648.99 is 648.989990234375, which is what a plain widening to
// double would show. Empty text and text that is no number both give 0.
TEST(QLNetBusinessAttributionTest, AmountsAreTheShortestNumberOfTheirFloat) {
    const std::pair<const char*, const char*> cases[] = {
        {"6", "6"}, {"6.00", "6"}, {"0.1", "0.1"}, {"6.5", "6.5"}, {"648.99", "648.99"}, {"", "0"}, {"abc", "0"},
    };
    for (const auto& row : cases) EXPECT_EQ(QLJson::write(QLNetBusiness::amountNumber(row.first)), row.second) << row.first;
}

// Adds the settings that the business calls read on top of the server fixture: the ids that end up
// in paths and parameters, the language, and a fixed time zone.
class QLNetBusinessTest : public testing::SdkServersTest {
protected:
    // The base set-up runs first, so the values assigned here are the ones a test sees.
    void SetUp() override {
        SdkServersTest::SetUp();
        QLSdkConfig& config = QLSdkConfig::instance();
        config.appID = "1001";
        config.adGameId = 5;
        config.reYunKey = "reyun-app";
        host::UserDefaults::getStandard().setStringArray(host::UserDefaults::kLanguagesKey, {"zh-Hans-CN"});
        // The text is copied at once, because the pointer from getenv may not survive the setenv
        // below.
        const char* zone = std::getenv("TZ");
        savedZone = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
        // POSIX zone strings count westwards, so "CST-8" lies eight hours ahead of UTC. The tests
        // therefore expect "+8" on any machine. Without tzset the C library could go on using the
        // old zone.
        setenv("TZ", "CST-8", 1);
        tzset();
    }

    // Undoes the set-up in reverse, with the base class last. It runs after a failed ASSERT too,
    // so the zone and language cannot leak into later tests.
    void TearDown() override {
        if (savedZone) {
            setenv("TZ", savedZone->c_str(), 1);
        } else {
            // A variable that was unset must be removed again; setting it to an empty text would
            // be a different state.
            unsetenv("TZ");
        }
        tzset();
        host::UserDefaults::getStandard().setStringArray(host::UserDefaults::kLanguagesKey, {});
        QLUserInfo& user = QLUserInfo::instance();
        user.wrenID.clear();
        user.gameRoleReportID.clear();
        SdkServersTest::TearDown();
    }

    // The decoded pairs of the last request the SDK server received.
    ValueMap lastParameters() {
        const ValueVector recorded = sdkRequests();
        // No request, or parameters that are not a map, give an empty map. A test that looks up a
        // key then fails on its comparison and does not crash on back().
        if (recorded.empty()) return {};
        const Value& params = recorded.back().getMap().at("params");
        return params.getType() == Value::Type::MAP ? params.getMap() : ValueMap();
    }

    // The order shared by the payment tests. Its money "6.5" and cpOrderID "cp-77" come back as
    // expected values in the ad context check, so they have to change together.
    static QLOrderInfo order() {
        QLOrderInfo order;
        order.cpOrderID = "cp-77";
        order.extension = "ext data";
        order.gameCallbackUrl = "https://game.kite.test/callback";
        order.money = "6.5";
        order.productID = "com.kite.gems";
        order.serverID = "s1";
        order.serverName = "Server One";
        order.roleID = "r9";
        order.roleName = "Hero";
        order.productName = "60 gems";
        order.cpProductID = "gems60";
        return order;
    }

    // Empty when TZ was not set before the test, which TearDown tells apart from a zone that was
    // set to some text.
    std::optional<std::string> savedZone;
};

// Reads a file that lies beside the server fixture: the fixture path is cut after its last slash,
// so "dir/server" and "table" give "dir/table". Without a slash, npos + 1 wraps to 0 and the name
// is used alone. A missing file yields empty text, which makes the comparison fail.
std::string readTable(const std::string& name) {
    std::ifstream file(testing::FixtureServer::fixturePath().substr(0, testing::FixtureServer::fixturePath().rfind('/') + 1) +
                       name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Compares the path and parameter keys of the whole call list with a stored table, one row per
// request. The order of the list matters twice: it must match the order of the table's rows, and
// the checks at the end pick requests by their index.
TEST_F(QLNetBusinessTest, EveryCallOnceWithTheKeysOfItsRow) {
    QLUserInfo& user = QLUserInfo::instance();
    user.userID = "u42";
    user.wrenID = "w42";
    user.gameRoleReportID = "r42";
    user.setToken(std::string(kToken));
    QLGameRole role;
    role.opType = 7;
    role.roleID = "r9";
    // A channel order goes to the address it is given, so this one points at the test server to be
    // recorded with the others.
    const std::string channelUrl = serverUrl("/channel/order/1001");
    const std::vector<Call> calls = {
        [](auto s, auto f) { QLNetBusiness::getSdkConfig(s, f); },
        [](auto s, auto f) { QLNetBusiness::setPassword("passw0rd", s, f); },
        [&](auto s, auto f) { QLNetBusiness::uploadGameRoleInfo(role, "0", s, f); },
        [](auto s, auto f) { QLNetBusiness::uploadDeviceInfo(s, f); },
        [](auto s, auto f) { QLNetBusiness::h5_getOrderInfo(order(), s, f); },
        [](auto s, auto f) { QLNetBusiness::getOrderInfo(order(), "", true, s, f); },
        [&](auto s, auto f) { QLNetBusiness::getOrderInfo(order(), channelUrl, false, s, f); },
        [](auto s, auto f) { QLNetBusiness::sendExceptionOrderId("SDK-1", s, f); },
        [](auto s, auto f) { QLNetBusiness::gameTimeWithUniqueId(std::string("online-1"), s, f); },
        [](auto s, auto f) { QLNetBusiness::gameTimeWithUniqueId(std::nullopt, s, f); },
        [](auto s, auto f) { QLNetBusiness::getPayWay(s, f); },
        [](auto s, auto f) { QLNetBusiness::sendAppleRecieptWith("SDK-1", "receipt", "1000001", "6.5", s, f); },
        [](auto s, auto f) { QLNetBusiness::authenticationWithUserName("Li Lei", "110101199003077777", s, f); },
        [](auto s, auto f) { QLNetBusiness::bindPhoneWithPwd("passw0rd", "123456", "13800138000", s, f); },
        [](auto s, auto f) { QLNetBusiness::bindPhoneWithPwd("", "123456", "13800138000", s, f); },
        [](auto s, auto f) { QLNetBusiness::modifyPassword("old-pass", "new-pass", s, f); },
        [](auto s, auto f) { QLNetBusiness::modifyPassword("new-pass", "13800138000", "123456", s, f); },
        [](auto s, auto f) { QLNetBusiness::getCaptchaByPhoneNum("13800138000", QLNetBusiness::kLoginCode, s, f); },
        [](auto s, auto f) { QLNetBusiness::loginWithToken(kToken, s, f); },
        [](auto s, auto f) { QLNetBusiness::loginWithAcount("player1", "passw0rd", "", 2, 1, s, f); },
        [](auto s, auto f) { QLNetBusiness::loginWithAcount("", "", "", 3, 0, s, f); },
        [](auto s, auto f) { QLNetBusiness::applyDeleteAccountWithIsDelete(true, s, f); },
        [](auto s, auto f) { QLNetBusiness::cancelOrderWithOrderId("SDK-1", s, f); },
        [](auto s, auto f) { QLNetBusiness::getOrderListWithPage(2, s, f); },
    };
    // Calls run one after another, each finished before the next starts, so the recorded requests
    // stand in list order and index n belongs to calls[n].
    for (size_t index = 0; index < calls.size(); ++index) {
        Outcome outcome = call(calls[index]);
        EXPECT_TRUE(outcome.answer) << "call " << index;
    }
    const ValueVector recorded = sdkRequests();
    std::string table;
    for (const Value& request : recorded) {
        const ValueMap& fields = request.getMap();
        // A row is the path followed by the keys, separated by blanks. Values are left out, so
        // times, ids and signatures that differ between runs do not disturb the table.
        std::string row = fields.at("path").toString();
        for (const Value& key : fields.at("keys").getVector()) row += " " + key.toString();
        table += row + "\n";
        EXPECT_EQ(fields.at("method").toString(), "POST") << row;
        EXPECT_TRUE(fields.at("sorted").toBool()) << row;
        // The pay-way query is the one call that goes unsigned.
        if (fields.at("path").toString() != "/channelPay/1001") {
            EXPECT_TRUE(fields.at("signValid").toBool()) << row;
        }
    }
    // This check does not stop the test, so a mismatch prints both tables in full. The size check
    // after it does stop, because the lines below index into the list.
    EXPECT_EQ(table, readTable("catalogue-requests.txt"));
    ASSERT_EQ(recorded.size(), calls.size());
    // Index 10 is getPayWay. Its values travel in the query, and the language and the zone are the
    // ones fixed in SetUp.
    EXPECT_EQ(recorded[10].getMap().at("query").toString(), "?channel_id=7&locale=zh-Hans-CN&timezone=+8");
    // Indexes 4 to 6 are the three order calls: h5, the SDK's own address and the channel address.
    // They ask for the "rsa" signature type.
    for (size_t index : {4u, 5u, 6u}) {
        EXPECT_EQ(recorded[index].getMap().at("params").getMap().at("signType").toString(), "rsa") << index;
    }
    // Index 1 is setPassword, which sends the MD5 digest in place of the typed password.
    EXPECT_EQ(recorded[1].getMap().at("params").getMap().at("password").toString(), QLStringUtils::md5Str("passw0rd"));
    user.setToken(std::nullopt);
}

// Checks which field the account text lands in for a pair of login type and phone login type, and
// that the fields a pair does not use are sent empty.
TEST_F(QLNetBusinessTest, EachRowOfTheLoginTable) {
    const std::string digest = QLStringUtils::md5Str("passw0rd");
    // The first three members are the input; the strings after them are the values expected in the
    // request, under the same names.
    struct Row {
        int32_t loginType;
        int32_t phoneLoginType;
        const char* password;
        std::string userID, pwd, phoneNumber, phoneType, phoneToken, code;
    };
    // One text serves as user name, phone number or phone token, so its place in the request shows
    // which branch was taken. Type 2 puts it in userID; type 1 puts it in phoneNumber for phone
    // types 1 and 3, and in phoneToken for 2. The unknown pairs 1/9 and 4/1 put it nowhere and
    // send phoneType "1".
    const std::string account = "13800138000";
    const Row rows[] = {
        {2, 1, "passw0rd", account, digest, "", "1", "", ""},
        {2, 3, "passw0rd", account, digest, "", "1", "", ""},
        {2, 1, "", account, "", "", "1", "", ""},
        {1, 1, "passw0rd", "", digest, account, "1", "", ""},
        {1, 2, "passw0rd", "", "", "", "2", account, ""},
        {1, 3, "passw0rd", "", "", account, "3", "", "654321"},
        {1, 9, "passw0rd", "", "", "", "1", "", ""},
        {4, 1, "passw0rd", "", "", "", "1", "", ""},
    };
    for (const Row& row : rows) {
        const std::string label = std::to_string(row.loginType) + "/" + std::to_string(row.phoneLoginType);
        call([&](auto s, auto f) {
            QLNetBusiness::loginWithAcount(account, row.password, "654321", row.loginType, row.phoneLoginType, s, f);
        });
        // A copy that is not const, because operator[] needs one; it reads an absent key as a
        // default value.
        ValueMap sent = lastParameters();
        ASSERT_EQ(sdkRequests().back().getMap().at("path").toString(), "/login/1001") << label;
        EXPECT_EQ(sent["type"].toString(), std::to_string(row.loginType)) << label;
        EXPECT_EQ(sent["userID"].toString(), row.userID) << label;
        EXPECT_EQ(sent["pwd"].toString(), row.pwd) << label;
        EXPECT_EQ(sent["phoneNumber"].toString(), row.phoneNumber) << label;
        EXPECT_EQ(sent["phoneType"].toString(), row.phoneType) << label;
        EXPECT_EQ(sent["phoneToken"].toString(), row.phoneToken) << label;
        EXPECT_EQ(sent["code"].toString(), row.code) << label;
        EXPECT_EQ(sent["deviceID"].toString(), QLSdkDevice::getDeviceId()) << label;
        EXPECT_EQ(sent["ad_game_id"].toString(), "5") << label;
        // The number of keys is the same for all rows, since unused fields are sent empty and not
        // dropped.
        EXPECT_EQ(sent.size(), 13u) << label;
    }
    // Login type 3 takes another route: it goes to the register path, and the account, password
    // and phone fields are absent altogether, even though the call passes values for them.
    call([&](auto s, auto f) { QLNetBusiness::loginWithAcount(account, "passw0rd", "654321", 3, 1, s, f); });
    EXPECT_EQ(sdkRequests().back().getMap().at("path").toString(), "/register/1001");
    const ValueMap guest = lastParameters();
    for (const char* key : {"userID", "pwd", "phoneNumber", "phoneType", "phoneToken", "code"}) {
        EXPECT_EQ(guest.count(key), 0u) << key;
    }
    EXPECT_EQ(guest.at("type").toString(), "3");
}

TEST_F(QLNetBusinessTest, OnlyTheFirstDeviceReportSaysStart) {
    call([](auto s, auto f) { QLNetBusiness::uploadDeviceInfo(s, f); });
    EXPECT_EQ(lastParameters()["first_start"].toString(), "start");
    // The second report comes after startProcess(), so the mark of the first one must be kept
    // where that call does not erase it.
    startProcess();
    call([](auto s, auto f) { QLNetBusiness::uploadDeviceInfo(s, f); });
    EXPECT_EQ(lastParameters()["first_start"].toString(), "unStart");
}

// The id 5 must appear in the login, the device report and the order's ad data; 0 means no id, and
// then the key is missing, not sent as "0".
TEST_F(QLNetBusinessTest, NoAdGameIdLeavesOutItsPairAndTheAdWrenMember) {
    for (int64_t adGameId : {5, 0}) {
        QLSdkConfig::instance().adGameId = adGameId;
        const size_t expected = adGameId != 0 ? 1 : 0;
        call([](auto s, auto f) { QLNetBusiness::loginWithToken("tok", s, f); });
        EXPECT_EQ(lastParameters().count("ad_game_id"), expected) << adGameId;
        call([](auto s, auto f) { QLNetBusiness::uploadDeviceInfo(s, f); });
        EXPECT_EQ(lastParameters().count("ad_game_id"), expected) << adGameId;
        call([](auto s, auto f) { QLNetBusiness::getOrderInfo(order(), "", true, s, f); });
        // The "ad" parameter is JSON text inside a form value, so it has to be parsed a second
        // time before its members can be checked.
        std::optional<Value> ad = QLJson::parse(lastParameters()["ad"].toString());
        ASSERT_TRUE(ad && ad->getType() == Value::Type::MAP) << adGameId;
        EXPECT_EQ(ad->getMap().count("ad_wren"), expected) << adGameId;
        // The ReYun part is expected with and without an ad game id. The amount is a number here,
        // while the order holds it as text.
        const ValueMap& context = ad->getMap().at("ReYun").getMap().at("context").getMap();
        EXPECT_EQ(context.at("_currencyamount").toDouble(), 6.5);
        EXPECT_EQ(context.at("_transactionid").toString(), "cp-77");
        EXPECT_EQ(context.at("_tz").toString(), "+8");
        if (expected != 0) {
            const ValueMap& wren = ad->getMap().at("ad_wren").getMap();
            EXPECT_EQ(wren.at("ad_game_id").toString(), "5");
            EXPECT_EQ(wren.at("deviceID").toString(), QLSdkDevice::getDeviceId());
        }
    }
}

// With the flag false the order goes to the given address, so an address that is not http or
// https, or is empty, must fail before anything is sent. The refusal is no connection failure and
// must not switch on the resolver route.
TEST_F(QLNetBusinessTest, AChannelOrderGoesOnlyToAWebAddress) {
    for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "weixin://pay", ""}) {
        Outcome outcome = call([&](auto s, auto f) { QLNetBusiness::getOrderInfo(order(), address, false, s, f); });
        ASSERT_TRUE(outcome.errorCode) << address;
        EXPECT_EQ(*outcome.errorCode, static_cast<int>(host::UrlErrorCode::UnsupportedURL)) << address;
    }
    EXPECT_TRUE(sdkRequests().empty());
    EXPECT_FALSE(QLSdkConfig::instance().getDnsEnable());
}

// Actions 0 to 3 are the index into the names below; -1 and 4 lie just outside on either side. The
// final count of four shows that neither of them reached the server.
TEST_F(QLNetBusinessTest, AnSmsActionOutsideTheFourIsNotSent) {
    for (int32_t action : {-1, 4}) {
        Outcome outcome = call([&](auto s, auto f) { QLNetBusiness::getCaptchaByPhoneNum("13800138000", action, s, f); });
        EXPECT_TRUE(outcome.failed) << action;
    }
    const char* const names[] = {"register", "bind", "update", "login"};
    for (int32_t action = 0; action < 4; ++action) {
        call([&](auto s, auto f) { QLNetBusiness::getCaptchaByPhoneNum("13800138000", action, s, f); });
        EXPECT_EQ(lastParameters()["action"].toString(), names[action]);
    }
    EXPECT_EQ(sdkRequests().size(), 4u);
}

// Runs calls that handle secrets while the output is captured, then searches it for the token,
// both keys and the password digest. The two scripted answers send the token and the digest back,
// so logging an answer's body would fail the test as well.
TEST_F(QLNetBusinessTest, NoSecretReachesTheLogs) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    QLUserInfo& user = QLUserInfo::instance();
    user.setToken(std::string(kToken));
    user.setGamePwd(std::string("passw0rd"));
    scriptSdk("/api/writeOff/1001", 500, "{\"ret\":1,\"msg\":\"" + std::string(kToken) + "\"}", "application/json");
    scriptSdk("/api/auth/setPassword/1001", 200, "<html>" + QLStringUtils::md5Str("passw0rd") + "</html>", "text/html");
    const std::vector<Call> calls = {
        [](auto s, auto f) { QLNetBusiness::loginWithAcount("player1", "passw0rd", "", 2, 1, s, f); },
        [](auto s, auto f) { QLNetBusiness::loginWithToken(kToken, s, f); },
        [](auto s, auto f) { QLNetBusiness::setPassword("passw0rd", s, f); },
        [](auto s, auto f) { QLNetBusiness::applyDeleteAccountWithIsDelete(true, s, f); },
        [](auto s, auto f) { QLNetBusiness::getOrderInfo(order(), "weixin://pay?token=x", false, s, f); },
        [](auto s, auto f) { QLUserCenterNet::sendFeedBackInfo(std::string("my token is gone"), std::nullopt, s, f); },
        [](auto s, auto f) { QLLogMgr::logEvent(wren_login_done, s, f); },
    };
    for (const Call& request : calls) call(request);
    // A name outside the host table: the transport fails before any byte is sent.
    QLSdkConfig::instance().urlDomain = "https://nowhere.kite.test/";
    EXPECT_TRUE(call([](auto s, auto f) { QLNetBusiness::loginWithToken(kToken, s, f); }).errorCode);
    user.description();
    // Fetching the captured text also ends the capture, so this comes after the last call whose
    // output counts.
    const std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    for (const std::string& secret : {std::string(kToken), std::string(kAppKey), std::string(kUserCentreKey),
                                      QLStringUtils::md5Str("passw0rd")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
    // Five of the seven calls reach the SDK server: the channel order is refused for its address,
    // and the feedback goes to the user centre. The counts prove that the search covered real
    // traffic.
    EXPECT_EQ(sdkRequests().size(), 5u);
    EXPECT_EQ(userCentreRequests().size(), 1u);
    user.setToken(std::nullopt);
    user.setGamePwd(std::nullopt);
    // A failed connection can switch the resolver route on, and the setting is process-wide.
    QLSdkConfig::instance().setDnsEnable(false);
}

}  // namespace
}  // namespace sdk
}  // namespace kite
