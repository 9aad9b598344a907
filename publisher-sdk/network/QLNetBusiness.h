#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "publisher-sdk/config/QLGameRole.h"
#include "publisher-sdk/config/QLOrderInfo.h"
#include "publisher-sdk/network/QLNetTransporter.h"

namespace kite {
namespace sdk {

// The SDK server's calls, one method each: the address and the parameters of the call,
// read from the configuration and the user when called, handed to the signed transport.
// No state, no checks of the inputs, no reading of the answers. Main thread.
class QLNetBusiness {
public:
    using Success = QLNetTransporter::Success;
    using Failure = QLNetTransporter::Failure;

    static constexpr const char* kFirstStartKey = "QLFirstStart";

    enum LoginType : int32_t { kPhoneLogin = 1, kAccountLogin = 2, kGuestLogin = 3 };
    enum PhoneLoginType : int32_t { kPhonePassword = 1, kCarrierToken = 2, kSmsCode = 3 };
    enum CaptchaAction : int32_t { kRegisterCode = 0, kBindCode = 1, kUpdateCode = 2, kLoginCode = 3 };

    static void getSdkConfig(Success success, Failure failure);
    static void setPassword(const std::string& password, Success success, Failure failure);
    static void uploadGameRoleInfo(const QLGameRole& role, const std::string& reportId, Success success,
                                   Failure failure);
    static void uploadDeviceInfo(Success success, Failure failure);
    static void h5_getOrderInfo(const QLOrderInfo& order, Success success, Failure failure);
    // A store order goes to "requestPay/"; a channel order to the address of the pay-way
    // answer, which must be a web address (else the failure block gets -1002, unsent).
    static void getOrderInfo(const QLOrderInfo& order, const std::string& url, bool isApple, Success success,
                             Failure failure);
    static void sendExceptionOrderId(const std::string& orderId, Success success, Failure failure);
    static void gameTimeWithUniqueId(const std::optional<std::string>& uniqueId, Success success, Failure failure);
    static void getPayWay(Success success, Failure failure);
    static void sendAppleRecieptWith(const std::string& orderId, const std::string& transactionReceipt,
                                     const std::string& platformOrderID, const std::string& money, Success success,
                                     Failure failure);
    static void authenticationWithUserName(const std::string& realName, const std::string& idCardNum, Success success,
                                           Failure failure);
    // The password goes as the MD5 text the user record keeps, unchanged; none leaves it out.
    static void bindPhoneWithPwd(const std::string& passwordDigest, const std::string& code, const std::string& phone,
                                 Success success, Failure failure);
    static void modifyPassword(const std::string& oldPassword, const std::string& newPassword, Success success,
                               Failure failure);
    static void modifyPassword(const std::string& newPassword, const std::string& phone, const std::string& code,
                               Success success, Failure failure);
    static void getCaptchaByPhoneNum(const std::string& phone, int32_t action, Success success, Failure failure);
    static void loginWithToken(const std::string& token, Success success, Failure failure);
    static void loginWithAcount(const std::string& account, const std::string& password, const std::string& smsCode,
                                int32_t loginType, int32_t phoneLoginType, Success success, Failure failure);
    static void applyDeleteAccountWithIsDelete(bool isDelete, Success success, Failure failure);
    static void cancelOrderWithOrderId(const std::string& orderId, Success success, Failure failure);
    static void getOrderListWithPage(int32_t page, Success success, Failure failure);

    // The attribution object "ad" of the store and channel orders.
    static ValueMap attribution(const QLOrderInfo& order);
    // The amount of an order as the JSON number of its float value, written as short as
    // the float allows ("6.5", not "6.5000000000").
    static Value amountNumber(const std::string& money);
};

}  // namespace sdk
}  // namespace kite
