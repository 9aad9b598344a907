#pragma once

#include <cstdint>
#include <string>

#include "publisher-sdk/config/QLOrderInfo.h"
#include "publisher-sdk/facade/QLCarrierPageSettings.h"
#include "publisher-sdk/network/QLNetTransporter.h"

namespace kite {
namespace sdk {

// Between the SDK's screens and the server: checks the player's input, sends the call,
// records the outcome in the logged-in user, tells the game's delegate, shows the outcome
// as a short message and hands the answer on. It also decides how a purchase is paid.
// No state of its own; main thread.
class QLViewUserVM {
public:
    using Success = QLNetTransporter::Success;
    using Failure = QLNetTransporter::Failure;

    enum LoginType : int32_t { kPhoneLogin = 1, kAccountLogin = 2, kGuestLogin = 3 };
    enum PhoneLoginType : int32_t { kPasswordPhoneLogin = 1, kCarrierTokenLogin = 2, kSmsCodeLogin = 3 };
    static constexpr double kCarrierPageWidth = 312.0;
    static constexpr double kCarrierPageHeight = 285.0;

    enum SdkEvent : int64_t { kVisitorLogin = 1, kPhoneLoginEvent = 2, kPhoneSmsCode = 3, kRealName = 4 };

    static void VMLoginWithAcount(const std::string& account, const std::string& password, const std::string& smsCode,
                                  int32_t loginType, int32_t phoneLoginType, Success success, Failure failure);
    static void VMLoginWithToken(const std::string& token, Success success, Failure failure);
    static void registerOrLoginWithSuccess(const std::string& account, const std::string& password,
                                           const Value& answer);
    static void VMLogOut();
    static void VMAuthenticationWithUserName(const std::string& name, const std::string& idCardNum, Success success,
                                             Failure failure);
    static void VMSetPassword(const std::string& password, const std::string& repeat, Success success, Failure failure);
    static void VMModifyPassword(const std::string& oldPassword, const std::string& newPassword,
                                 const std::string& repeat, Success success, Failure failure);
    static void VMModifyPasswordWithPhone(const std::string& newPassword, const std::string& phone,
                                          const std::string& code, Success success, Failure failure);
    static void VMBindPhoneWithPwd(const std::string& password, const std::string& code, const std::string& phone,
                                   int32_t type, Success success, Failure failure);
    static void VMGetCaptchaByPhoneNum(const std::string& phone, int32_t action, Success success, Failure failure);
    static void VMapplyDeleteAccountWithIsDelete(bool isDelete, Success success, Failure failure);

    // The carrier's one-click login: the pre-fetch of the phone number, then its page and the token login.
    static void vm_preTakeNumIfSuccess(Success success, Failure failure);
    static void vm_sendPhoneTokenToServiceIfSuccess(Success success, Failure failure);
    // What the carrier page looks like; its other-login button leads to showOtherLoginView.
    static QLCarrierPageSettings carrierPageSettings();
    // The carrier page's other-login button: the page goes and the login card comes.
    static void showOtherLoginView();

    static void VMBuy(const QLOrderInfo& order);
    static void VNBuyHFive(const QLOrderInfo& order);
    static void getAppleOrder(const QLOrderInfo& order);
    static void getOtherOrder(const QLOrderInfo& order, const std::string& url);
    static void getPayWay();
    static void showErrorMsg(const host::UrlError* error);

    // Whether a channel-paying player's order is small enough for the store.
    static bool isWithinStoreAmount(const std::string& amount, const std::string& money);

private:
    static void addCarrierPageArea(host::View& area, const host::Rect& loginButton);
};

}  // namespace sdk
}  // namespace kite
