#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "publisher-sdk/config/QLDataModel.h"

namespace kite {
namespace sdk {

// The player who is logged in. The token and the password live in the keychain (the
// password only as the MD5 text the server protocol sends), the account name, phone
// number, login type and the daily phone-binding reminder in the user defaults; every
// read and write goes to the store. Credentials an earlier version kept in the user
// defaults move into the keychain on first use and are erased there.
class QLUserInfo : public QLDataModel {
public:
    static constexpr const char* kTokenItem = "QLUserToken";
    static constexpr const char* kPasswordItem = "accountlumitornapwd";
    static constexpr const char* kAccountKey = "accountlumitornauser";
    static constexpr const char* kPhoneKey = "phonelumitornaphoneno";
    static constexpr const char* kAccountTypeKey = "lumlogintype";
    static constexpr const char* kBandPhonePrefix = "Notice";

    enum AccountType : int32_t { kPhoneAccount = 1, kPasswordAccount = 2, kGuestAccount = 3 };

    static QLUserInfo& instance();
    // Moves credentials of earlier versions out of the user defaults; instance() does it once.
    static void migrateLegacyCredentials();

    // None when nothing is stored.
    std::optional<std::string> getToken() const;
    void setToken(const std::optional<std::string>& token);
    std::optional<std::string> getGameAccount() const;
    void setGameAccount(const std::optional<std::string>& account);
    std::string getPhoneNumber() const;
    void setPhoneNumber(const std::optional<std::string>& phone);
    // The MD5 text of the account's password; "" when none is stored.
    std::string getGamePwd() const;
    // Takes the password as typed and keeps only its MD5 text; none or "" stores "".
    void setGamePwd(const std::optional<std::string>& password);
    int32_t getAccountType() const;
    void setAccountType(int32_t type);
    // Whether to remind the player to bind a phone today.
    bool getShowBandPhone() const;
    void setShowBandPhone(bool show);

    const host::PropertyTable& getPropertyTable() const override;

    int64_t idCardAuth = 0;
    int64_t enableIdCardAuth = 0;
    int64_t forceIdCardAuth = 0;
    int64_t enableOnlineLimit = 0;
    int64_t age = 0;
    int64_t hasPwd = 0;
    bool isNew = false;
    std::string userID;
    std::string wrenID;
    std::string idCardNo;
    std::string realName;
    std::string gameRoleReportID;
    std::string chpay;
    std::string checkSingleAmount;
    std::string amount;
    std::string url;
    std::string zoneId;
    std::string zoneName;
    std::string roleId;
    std::string roleName;
    std::string roleMoney;
    std::string roleTime;
    std::string roleVip;
    std::string roleLevel;

    // Today's local date as "yyyy-MM-dd".
    static std::string today();

protected:
    std::unique_ptr<QLDataModel> makeEmpty() const override;

private:
    std::string bandPhoneKey() const { return kBandPhonePrefix + userID; }
};

}  // namespace sdk
}  // namespace kite
