/*
 * Checks what the SDK keeps on the device between runs: the user record, credentials, login
 * history, the phone binding reminder and the DNS switch. Token and password belong in the
 * keychain, while user defaults hold less sensitive state, and a migration moves old entries from
 * one to the other. startProcess() separates what is stored from what is merely in memory. Tests
 * that depend on dates move the host clock forward instead of waiting.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "foundation/files/FileUtils.h"
#include "host/device/SystemClock.h"
#include "host/device/UserDefaults.h"
#include "host/security/Keychain.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/device/QLDeviceInfo.h"
#include "publisher-sdk/user/QLLoginHistory.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "tests/publisher-sdk/support/SdkScratch.h"

namespace kite {
namespace sdk {
namespace {

class QLUserInfoTest : public testing::SdkScratch {
protected:
    QLUserInfo& user() { return QLUserInfo::instance(); }
    host::UserDefaults& defaults() { return host::UserDefaults::getStandard(); }

    // Seconds to the next local midnight, plus a minute.
    static double secondsPastMidnight() {
        // Reads the host clock, not time(), because advance() shifts only the former and the
        // result is passed back to it.
        const time_t now = host::SystemClock::nowSeconds();
        tm local{};
        localtime_r(&now, &local);
        // At 23:59:30 the day has used 86370 seconds, which leaves 30; with the extra minute the
        // result is 90, landing at 00:01:00.
        return 86400.0 - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) + 60.0;
    }
};

TEST_F(QLUserInfoTest, AFreshInstallationStoresNothing) {
    // Token and account are optionals and can be absent, whereas phone number and password read as
    // empty text when nothing is stored.
    EXPECT_FALSE(user().getToken());
    EXPECT_FALSE(user().getGameAccount());
    EXPECT_EQ(user().getPhoneNumber(), "");
    EXPECT_EQ(user().getGamePwd(), "");
    EXPECT_EQ(user().getAccountType(), 0);
}

TEST_F(QLUserInfoTest, LoginAnswerFillsTheRecordAndStoresTheToken) {
    // The answer mixes types on purpose: the numeric id 9001 ends up as text in gameRoleReportID,
    // and the text \"17\" becomes the number 17 in age.
    user().fill(ValueMap{{"token", Value("t0k3n")}, {"id", Value(9001)}, {"userID", Value("u7")},
                         {"enableIdCardAuth", Value(1)}, {"isNew", Value(true)}, {"age", Value("17")}});
    EXPECT_EQ(user().gameRoleReportID, "9001");
    EXPECT_EQ(user().userID, "u7");
    EXPECT_EQ(user().enableIdCardAuth, 1);
    EXPECT_EQ(user().age, 17);
    EXPECT_TRUE(user().isNew);
    EXPECT_EQ(user().getToken(), "t0k3n");
    // The token is a keychain item, and no record's description shows it.
    EXPECT_TRUE(host::Keychain::getDefault().getItem(QLUserInfo::kTokenItem, QLUserInfo::kTokenItem));
    EXPECT_TRUE(defaults().getValue(QLUserInfo::kTokenItem).isNull());
    EXPECT_EQ(user().description().find("t0k3n"), std::string::npos);
    // After the restart the token can no longer come from memory, so this second read proves that
    // it was stored.
    startProcess();
    EXPECT_EQ(user().getToken(), "t0k3n");
}

TEST_F(QLUserInfoTest, PasswordIsKeptOnlyAsItsDigest) {
    user().setGamePwd(std::string("secret12"));
    // The getter returns the digest, never the typed password, so a comparison with user input has
    // to hash that input first.
    EXPECT_EQ(user().getGamePwd(), QLStringUtils::md5Str("secret12"));
    auto item = host::Keychain::getDefault().getItem(QLUserInfo::kPasswordItem, QLUserInfo::kPasswordItem);
    ASSERT_TRUE(item);
    EXPECT_EQ(std::string(item->begin(), item->end()), QLStringUtils::md5Str("secret12"));
    // Setting no value clears the password, and reading it gives empty text again.
    user().setGamePwd(std::nullopt);
    EXPECT_EQ(user().getGamePwd(), "");
}

TEST_F(QLUserInfoTest, LegacyCredentialsMoveIntoTheKeychain) {
    // Builds the old layout: both credentials as plain values in the user defaults, and a history
    // that maps each account to a list of password and save time.
    defaults().setValue(QLUserInfo::kTokenItem, Value("old-token"));
    defaults().setValue(QLUserInfo::kPasswordItem, Value("oldpass1"));
    defaults().setValue(QLLoginHistory::kAccountHistory,
                        Value(ValueMap{{"player1", Value(ValueVector{Value("oldpass1"), Value(1700000000)})}}));
    // Before the move, the stored password already reads as its digest.
    EXPECT_EQ(user().getGamePwd(), QLStringUtils::md5Str("oldpass1"));
    QLUserInfo::migrateLegacyCredentials();
    EXPECT_TRUE(defaults().getValue(QLUserInfo::kTokenItem).isNull());
    EXPECT_TRUE(defaults().getValue(QLUserInfo::kPasswordItem).isNull());
    EXPECT_EQ(user().getToken(), "old-token");
    EXPECT_EQ(user().getGamePwd(), QLStringUtils::md5Str("oldpass1"));
    // The migration blanks the password in the history but keeps the account, so the list of known
    // accounts survives.
    EXPECT_EQ(QLLoginHistory::getPwdFromLocal("player1", QLLoginHistory::kAccountHistory), "");
    EXPECT_EQ(QLLoginHistory::getLocalAccount(QLLoginHistory::kAccountHistory), std::vector<std::string>{"player1"});
    // No file of the application holds the password any more.
    startProcess();
    // Reads the file from disk instead of asking the defaults object, since a password could be
    // gone from memory and still be in the file.
    const ValueMap stored = FileUtils::getInstance()->getValueMapFromFile(folder + "/UserDefaults.plist");
    for (const auto& entry : stored) {
        EXPECT_EQ(entry.second.toString().find("oldpass1"), std::string::npos) << entry.first;
        // History entries are maps, so they are opened account by account; element 0 of each list
        // is where the password used to be.
        if (entry.second.getType() == Value::Type::MAP) {
            for (const auto& account : entry.second.getMap()) {
                EXPECT_EQ(account.second.getVector()[0].toString(), "") << account.first;
            }
        }
    }
}

TEST_F(QLUserInfoTest, BindingReminderComesBackTheNextDay) {
    // The account has to be chosen first, because the reminder is remembered separately for each
    // userID.
    user().userID = "u1";
    EXPECT_TRUE(user().getShowBandPhone());
    user().setShowBandPhone(false);
    EXPECT_FALSE(user().getShowBandPhone());
    // Hiding the reminder lasts until the local date changes, so crossing midnight is enough; a
    // full 24 hours need not pass.
    host::SystemClock::advance(secondsPastMidnight());
    EXPECT_TRUE(user().getShowBandPhone());
    // Switching it back on takes effect at once, on the same day.
    user().setShowBandPhone(false);
    user().setShowBandPhone(true);
    EXPECT_TRUE(user().getShowBandPhone());
    // Per account.
    user().setShowBandPhone(false);
    user().userID = "u2";
    EXPECT_TRUE(user().getShowBandPhone());
}

TEST_F(QLUserInfoTest, HistoryListsTheLatestSaveFirst) {
    const char* type = QLLoginHistory::kSmsHistory;
    for (const char* account : {"13800000001", "13800000002", "13800000003"}) {
        QLLoginHistory::saveAccountInfo(QLLoginInfo{type, account, "pw", 0});
        // One second between saves gives each a different time, which makes the order by latest
        // save unambiguous.
        host::SystemClock::advance(1);
    }
    EXPECT_EQ(QLLoginHistory::getLocalAccount(type),
              (std::vector<std::string>{"13800000003", "13800000002", "13800000001"}));
    // Saving a known account again moves it to the front and adds no second entry.
    QLLoginHistory::saveAccountInfo(QLLoginInfo{type, "13800000001", "", 0});
    EXPECT_EQ(QLLoginHistory::getLocalAccount(type),
              (std::vector<std::string>{"13800000001", "13800000003", "13800000002"}));
    // The entry was saved with \"pw\", yet no password comes back: the history keeps accounts
    // only.
    EXPECT_EQ(QLLoginHistory::getPwdFromLocal("13800000002", type), "");
    // Deleting an unknown account leaves the list as it was.
    QLLoginHistory::deleteAccountInfo(QLLoginInfo{type, "13899999999", "", 0});
    EXPECT_EQ(QLLoginHistory::getLocalAccount(type).size(), 3u);
    QLLoginHistory::deleteAccountInfo(QLLoginInfo{type, "13800000003", "", 0});
    EXPECT_EQ(QLLoginHistory::getLocalAccount(type), (std::vector<std::string>{"13800000001", "13800000002"}));
    // Each history type has its own list, so the SMS entries do not show up here.
    EXPECT_TRUE(QLLoginHistory::getLocalAccount(QLLoginHistory::kAccountHistory).empty());
    // An empty account name is ignored, so the size stays at two.
    QLLoginHistory::saveAccountInfo(QLLoginInfo{type, "", "", 0});
    EXPECT_EQ(QLLoginHistory::getLocalAccount(type).size(), 2u);
}

TEST_F(QLUserInfoTest, RecordsCompareCopyAndCodeByTheirProperties) {
    QLUserInfo& first = user();
    first.userID = "u1";
    first.age = 20;
    std::unique_ptr<QLDataModel> copy = first.copy();
    EXPECT_TRUE(copy->isEqual(first));
    EXPECT_EQ(copy->hash(), first.hash());
    // The cast relies on copy() producing the same concrete type as its source. Changing the copy
    // must not touch the singleton, so the two now differ in age.
    static_cast<QLUserInfo&>(*copy).age = 21;
    EXPECT_FALSE(copy->isEqual(first));
    // Decoding overwrites the age of 21 with the encoded 20, which makes the records equal again.
    copy->decode(first.encode());
    EXPECT_TRUE(copy->isEqual(first));
}

TEST_F(QLUserInfoTest, DnsSwitchSurvivesARestart) {
    // The reference stays in use across restarts: the same object has to pick up the stored switch
    // again.
    QLSdkConfig& config = QLSdkConfig::instance();
    EXPECT_FALSE(config.getDnsEnable());
    config.setDnsEnable(true);
    startProcess();
    EXPECT_TRUE(config.getDnsEnable());
    config.setDnsEnable(false);
    startProcess();
    EXPECT_FALSE(config.getDnsEnable());
}

TEST_F(QLUserInfoTest, ConfigurationTexts) {
    QLSdkConfig& config = QLSdkConfig::instance();
    // The domain ends with a slash and the page paths are appended directly. Both policy pages
    // include the application and channel ids; the cancellation page does not.
    config.urlDomain = "https://sdk.kite.test/";
    config.appID = "100";
    config.channelID = "7";
    EXPECT_EQ(config.getPrivacyPolicy(), "https://sdk.kite.test/100/7/privacypolicy.html");
    EXPECT_EQ(config.getUserPolicy(), "https://sdk.kite.test/100/7/termsofservice.html");
    EXPECT_EQ(config.getAccountCancel(), "https://sdk.kite.test/offline.html");
    // The reported version is fixed: setting another one does not change what the getter returns.
    config.setSdkVersion("9.9");
    EXPECT_EQ(config.getSdkVersion(), "3.7.0.i");
    // The identifier stays the same from one call to the next until changeUUID() replaces it.
    const std::string uuid = config.getUuidForTest();
    EXPECT_EQ(config.getUuidForTest(), uuid);
    config.changeUUID();
    EXPECT_NE(config.getUuidForTest(), uuid);
}

}  // namespace
}  // namespace sdk
}  // namespace kite
