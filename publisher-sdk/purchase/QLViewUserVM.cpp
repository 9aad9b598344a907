/*
 * Carries out the account and purchase actions behind the SDK's screens: it checks input, calls
 * QLNetBusiness, shows the outcome and updates the shared QLUserInfo. Most account calls go
 * through the local send helper, so a refusal by the server still reaches the success block and
 * the caller has to look at "ret". A login fills the user and starts getPayWay, whose stored
 * answer later lets VMBuy choose between the store and a payment page. Store orders are handed to
 * AppleOrderMgr, with isPurchasing as the gate against a second one.
 */
#include "publisher-sdk/purchase/QLViewUserVM.h"

#include <algorithm>
#include <cstdlib>

#include "host/app/HostApplication.h"
#include "host/device/HostDevice.h"
#include "host/device/Screen.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "publisher-sdk/util/QLServerUrl.h"
#include "publisher-sdk/config/QLGameRole.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/config/QuilaneSDKEventManager.h"
#include "publisher-sdk/facade/QLAttributionClient.h"
#include "publisher-sdk/facade/QLCarrierLoginClient.h"
#include "publisher-sdk/facade/QuillanePort.h"
#include "publisher-sdk/flow/QLUIManager.h"
#include "publisher-sdk/network/QLLogMgr.h"
#include "publisher-sdk/network/QLNetBusiness.h"
#include "publisher-sdk/purchase/AppleOrderMgr.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/QLViewTool.h"
#include "publisher-sdk/widget/QLDialogBox.h"
#include "publisher-sdk/widget/QLProgressHUDCategory.h"

namespace kite {
namespace sdk {

namespace {

using host::UrlError;

void showText(const std::string& key) { QLProgressHUDCategory::showMessage(QLLanguage::text(key)); }

// The pointer leads into the answer and is valid only as long as that answer lives. Null means
// that the answer is no map or lacks the key.
const Value* memberOf(const Value& answer, const char* key) {
    if (answer.getType() != Value::Type::MAP) return nullptr;
    auto it = answer.getMap().find(key);
    return it == answer.getMap().end() ? nullptr : &it->second;
}

// A missing member and a JSON null both become "", so callers need not tell them apart.
std::string textOf(const Value& answer, const char* key) {
    const Value* member = memberOf(answer, key);
    return member == nullptr || member->isNull() ? std::string() : member->toString();
}

// A missing "ret" is a refusal, not an acceptance.
bool isAccepted(const Value& answer) {
    const Value* ret = memberOf(answer, "ret");
    return ret != nullptr && ret->toInt() == 0;
}

void showServerMessage(const Value& answer) { QLProgressHUDCategory::showMessage(textOf(answer, "msg")); }

void ignoreAnswer(const Value&) {}
void ignoreFailure(const UrlError*) {}

void logEvent(const char* name) { QLLogMgr::logEvent(name, ignoreAnswer, ignoreFailure); }

void tellDelegate(int64_t type, const char* eventName) {
    std::shared_ptr<QuillaneDelegate> delegate = QuillanePort::instance()->getDelegate();
    if (delegate) delegate->QlSDKEventType(type, QuilaneSDKEventManager::Ql_infoWithEventName(eventName));
}

// The common answer handling: refusals show "msg", acceptances do the work, the caller
// always gets the answer; transport failures show the network message.
void send(const std::function<void(QLNetTransporter::Success, QLNetTransporter::Failure)>& call,
          std::function<void(const Value&)> onAccepted, QLViewUserVM::Success success, QLViewUserVM::Failure failure) {
    // onAccepted runs before success, so the caller's block already sees the updated user. It may
    // be null when an acceptance needs no extra work.
    call(
        [onAccepted, success](const Value& answer) {
            if (isAccepted(answer)) {
                if (onAccepted) onAccepted(answer);
            } else {
                showServerMessage(answer);
            }
            if (success) success(answer);
        },
        [failure](const UrlError* error) {
            QLViewUserVM::showErrorMsg(error);
            if (failure) failure(error);
        });
}

// For input turned down before any request: the failure block gets null, which showErrorMsg
// ignores, so no network message follows the one shown here.
void refuse(const std::string& key, const QLViewUserVM::Failure& failure) {
    showText(key);
    if (failure) failure(nullptr);
}

// Only spaces and line feeds go, wherever they stand: "Li Si\n" becomes "LiSi", while a tab would
// stay.
std::string withoutBlanks(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == ' '; }), text.end());
    return text;
}

// The whole text has to be a number: "6.5" passes, "6.5x" does not. The empty text needs its own
// test, because strtod would stop at its terminator and it would pass as 0.
bool parseDecimal(const std::string& text, double& number) {
    if (text.empty()) return false;
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0';
}

}  // namespace

// Only a missing connection and a time-out have a message; other codes stay silent. Null stands
// for a failure without a transport error and is accepted.
void QLViewUserVM::showErrorMsg(const UrlError* error) {
    if (error == nullptr) return;
    if (error->getCode() == host::UrlErrorCode::NotConnectedToInternet) showText("当前暂无网络连接");
    if (error->getCode() == host::UrlErrorCode::TimedOut) showText("网络超时");
}

void QLViewUserVM::VMLoginWithAcount(const std::string& account, const std::string& password,
                                     const std::string& smsCode, int32_t loginType, int32_t phoneLoginType,
                                     Success success, Failure failure) {
    if (loginType == kAccountLogin && account.empty()) return refuse("账户不能为空", failure);
    // In a carrier login the account argument holds the carrier's token, so the phone number test
    // must not be applied to it.
    if (loginType == kPhoneLogin && phoneLoginType != kCarrierTokenLogin && !QLStringUtils::isRegularPhoneNO(account)) {
        return refuse("手机号码格式不正确", failure);
    }
    // Guest, carrier and SMS logins come without a password, so the password rule applies only to
    // what remains. An SMS login needs its code instead.
    if (loginType == kGuestLogin || phoneLoginType == kCarrierTokenLogin || phoneLoginType == kSmsCodeLogin) {
        if (phoneLoginType == kSmsCodeLogin && smsCode.empty()) return refuse("请输入验证码", failure);
    } else if (!QLStringUtils::isRegularPassword(password)) {
        return refuse("密码应是6-18位数字字母组合", failure);
    }
    // The arguments are captured by value, since the call may be answered after this method has
    // returned. s and f are the wrapped blocks that send builds.
    send([=](auto s, auto f) { QLNetBusiness::loginWithAcount(account, password, smsCode, loginType, phoneLoginType, s, f); },
         [account, password](const Value& answer) {
             showText("登录成功");
             registerOrLoginWithSuccess(account, password, answer);
             logEvent("wren_login_done");
         },
         success, failure);
}

// Does not use send, because the order differs: on acceptance the user is filled, the caller's
// block runs, and the login message comes last. A refusal shows the server's message and still
// goes to the success block.
void QLViewUserVM::VMLoginWithToken(const std::string& token, Success success, Failure failure) {
    QLNetBusiness::loginWithToken(
        token,
        [success](const Value& answer) {
            if (!isAccepted(answer)) {
                showServerMessage(answer);
                if (success) success(answer);
                return;
            }
            registerOrLoginWithSuccess("", "", answer);
            if (success) success(answer);
            showText("登录成功");
        },
        [failure](const UrlError* error) {
            showErrorMsg(error);
            if (failure) failure(error);
        });
}

// The common end of the account and token logins. The user must be filled first, as the account
// type, isNew and gameRoleReportID used below are read from it.
void QLViewUserVM::registerOrLoginWithSuccess(const std::string& account, const std::string& password,
                                              const Value& answer) {
    QLUserInfo& user = QLUserInfo::instance();
    if (answer.getType() == Value::Type::MAP) user.fill(answer.getMap());
    // The account name is stored only for a password account; the other types leave the stored
    // name as it is.
    if (user.getAccountType() == QLUserInfo::kPasswordAccount) user.setGameAccount(account);
    user.setGamePwd(password);
    // The answer arrives on its own later and is kept in the user for VMBuy; the login does not
    // wait for it.
    getPayWay();
    // Runs at every login; the manager itself sees to it that the store is observed only once.
    AppleOrderMgr::shareInstance().loadConfig();
    if (QLSdkConfig::instance().reYunEnabled) {
        const std::string accountId = textOf(answer, "userID");
        // The attribution client hears of a registration or of a login, not of both, depending on
        // isNew.
        if (user.isNew) {
            QLAttributionClient::getShared().setRegisterWithAccountID(accountId);
        } else {
            QLAttributionClient::getShared().setLoginWithAccountID(accountId);
        }
    }
    if (user.getAccountType() == QLUserInfo::kPhoneAccount) tellDelegate(kPhoneLoginEvent, "PhoneLogin");
    if (user.getAccountType() == QLUserInfo::kGuestAccount) tellDelegate(kVisitorLogin, "VisitorLogin");
    QLGameRole role;
    role.opType = 7;
    QLNetBusiness::uploadGameRoleInfo(role, user.gameRoleReportID, ignoreAnswer, ignoreFailure);
}

// Works only on the local user: the token and the user id are cleared, no request is sent, and the
// other fields keep their values.
void QLViewUserVM::VMLogOut() {
    QLUserInfo& user = QLUserInfo::instance();
    user.setToken(std::string());
    user.userID.clear();
}

// Input turned down here only shows a message; neither block is called, unlike in the methods that
// use refuse.
void QLViewUserVM::VMAuthenticationWithUserName(const std::string& name, const std::string& idCardNum,
                                                Success success, Failure failure) {
    if (name.empty()) return showText("姓名不能为空");
    if (!QLStringUtils::isRegularIdCardNum(idCardNum)) return showText("身份证号码格式不正确");
    const std::string cleanName = withoutBlanks(name);
    send([=](auto s, auto f) { QLNetBusiness::authenticationWithUserName(cleanName, idCardNum, s, f); },
         [](const Value& answer) {
             showText("提交成功");
             QLUserInfo& user = QLUserInfo::instance();
             // The number and name are taken from the answer, not from the input, so a member the
             // answer lacks leaves the field empty.
             user.idCardNo = textOf(answer, "idCardNo");
             user.realName = textOf(answer, "realName");
             user.idCardAuth = 1;
             tellDelegate(kRealName, "RealName");
         },
         success, failure);
}

// Shows the server's "msg" for an acceptance as well as a refusal, which is why it does not use
// send. Input turned down locally calls neither block.
void QLViewUserVM::VMSetPassword(const std::string& password, const std::string& repeat, Success success,
                                 Failure failure) {
    if (!QLStringUtils::isRegularPassword(password) || !QLStringUtils::isRegularPassword(repeat)) {
        return showText("密码应是6-18位数字字母组合");
    }
    if (password != repeat) return showText("新密码和确认密码不一致");
    QLNetBusiness::setPassword(
        password,
        [success](const Value& answer) {
            // The user is marked as having a password before the caller's block runs, so a screen
            // refreshed there sees the new state.
            if (isAccepted(answer)) QLUserInfo::instance().hasPwd = 1;
            showServerMessage(answer);
            if (success) success(answer);
        },
        [failure](const UrlError* error) {
            showErrorMsg(error);
            if (failure) failure(error);
        });
}

void QLViewUserVM::VMModifyPassword(const std::string& oldPassword, const std::string& newPassword,
                                    const std::string& repeat, Success success, Failure failure) {
    // The tests run from empty to unequal to badly formed, and the first that fails picks the
    // message. With "" as the repeat the player reads that a password is empty, not that the two
    // differ.
    if (oldPassword.empty() || newPassword.empty() || repeat.empty()) return refuse("密码不能为空", failure);
    if (newPassword != repeat) return refuse("新密码和确认密码不一致", failure);
    if (!QLStringUtils::isRegularPassword(newPassword) || !QLStringUtils::isRegularPassword(repeat)) {
        return refuse("密码应是6-18位数字字母组合", failure);
    }
    send([=](auto s, auto f) { QLNetBusiness::modifyPassword(oldPassword, newPassword, s, f); },
         [newPassword](const Value&) {
             showText("修改成功");
             // The stored password changes only once the server has accepted the new one, so after
             // a refusal it still holds the earlier value.
             QLUserInfo::instance().setGamePwd(newPassword);
         },
         success, failure);
}

// The road without the old password: the phone number and the code sent to the server take its
// place. The three tests run before any request is made.
void QLViewUserVM::VMModifyPasswordWithPhone(const std::string& newPassword, const std::string& phone,
                                             const std::string& code, Success success, Failure failure) {
    if (!QLStringUtils::isRegularPhoneNO(phone)) return refuse("手机号码格式不正确", failure);
    if (!QLStringUtils::isRegularPassword(newPassword)) return refuse("密码应是6-18位数字字母组合", failure);
    if (code.empty()) return refuse("验证码不能为空", failure);
    send([=](auto s, auto f) { QLNetBusiness::modifyPassword(newPassword, phone, code, s, f); },
         [newPassword](const Value&) {
             showText("修改成功");
             QLUserInfo::instance().setGamePwd(newPassword);
         },
         success, failure);
}

void QLViewUserVM::VMBindPhoneWithPwd(const std::string& password, const std::string& code, const std::string& phone,
                                      int32_t type, Success success, Failure failure) {
    if (!QLStringUtils::isRegularPhoneNO(phone)) return refuse("手机号码格式不正确", failure);
    // A password is asked for only when the type is kGuestLogin; for other types it is passed on
    // unchecked.
    if (type == kGuestLogin && !QLStringUtils::isRegularPassword(password)) {
        return refuse("密码应是6-18位数字字母组合", failure);
    }
    if (code.empty()) return refuse("验证码不能为空", failure);
    send([=](auto s, auto f) { QLNetBusiness::bindPhoneWithPwd(password, code, phone, s, f); },
         [phone](const Value&) {
             showText("绑定成功");
             QLUserInfo& user = QLUserInfo::instance();
             // The local user becomes a phone account at once, without a new login, so later reads
             // of the account type see the change.
             user.setPhoneNumber(phone);
             user.setAccountType(QLUserInfo::kPhoneAccount);
         },
         success, failure);
}

void QLViewUserVM::VMGetCaptchaByPhoneNum(const std::string& phone, int32_t action, Success success,
                                          Failure failure) {
    if (!QLStringUtils::isRegularPhoneNO(phone)) {
        showText("手机号码格式不正确");
        // Unlike refuse, this hands over a real error with the code Unknown. It lives on the
        // stack, so the failure block may use the pointer only during the call.
        const UrlError empty(host::UrlErrorCode::Unknown);
        if (failure) failure(&empty);
        return;
    }
    send([=](auto s, auto f) { QLNetBusiness::getCaptchaByPhoneNum(phone, action, s, f); },
         [](const Value&) {
             showText("发送成功");
             tellDelegate(kPhoneSmsCode, "PhoneSMSCode");
         },
         success, failure);
}

void QLViewUserVM::VMapplyDeleteAccountWithIsDelete(bool isDelete, Success success, Failure failure) {
    // There is nothing to update locally on acceptance, hence the null block; the caller acts on
    // the answer itself.
    send([=](auto s, auto f) { QLNetBusiness::applyDeleteAccountWithIsDelete(isDelete, s, f); }, nullptr, success,
         failure);
}

void QLViewUserVM::vm_preTakeNumIfSuccess(Success success, Failure failure) {
    QLCarrierLoginClient& client = QLCarrierLoginClient::getShared();
    const ValueMap info = client.networkInfo();
    auto type = info.find("networkType");
    // Only the lowest bit of networkType counts: 1 and 3 go on, 0 and 2 fail. A missing entry
    // fails as well, and the carrier is then not asked for a number.
    if (type == info.end() || (type->second.toInt() & 1) == 0) {
        logEvent("wren_auth_get_fail");
        if (failure) failure(nullptr);
        return;
    }
    client.setTimeoutInterval(3000);
    client.getPhoneNumber([success, failure](const ValueMap& result) {
        auto code = result.find("resultCode");
        if (code != result.end() && code->second.toString() == QLCarrierLoginClient::kSuccessCode) {
            // There is no server answer at this stage, so the success block gets an empty Value
            // and should not look for members in it.
            if (success) success(Value());
            return;
        }
        logEvent("wren_auth_get_fail");
        if (failure) failure(nullptr);
    });
}

// Opens the carrier's login page and, once the carrier grants a token, logs in with it through
// VMLoginWithAcount. The event log tells the stages apart: page shown, page failed, login
// accepted, login failed.
void QLViewUserVM::vm_sendPhoneTokenToServiceIfSuccess(Success success, Failure failure) {
    QLCarrierLoginClient& client = QLCarrierLoginClient::getShared();
    client.setTimeoutInterval(3000);
    client.getAuthorization(carrierPageSettings(), [success, failure](const ValueMap& result) {
        auto code = result.find("resultCode");
        const std::string resultCode = code == result.end() ? std::string() : code->second.toString();
        // The page appearing is only a stage, not a result, so neither block is called and the
        // token is still to come in a later callback.
        if (resultCode == QLCarrierLoginClient::kPageShownCode) {
            logEvent("wren_view_auth_show");
            return;
        }
        if (resultCode != QLCarrierLoginClient::kSuccessCode) {
            logEvent("wren_view_auth_show_Fail");
            if (failure) failure(nullptr);
            return;
        }
        auto token = result.find("token");
        const std::string phoneToken = token == result.end() ? std::string() : token->second.toString();
        // The token travels in the account argument; kCarrierTokenLogin makes the phone number and
        // password tests pass over it, so both other texts can be empty.
        VMLoginWithAcount(
            phoneToken, "", "", kPhoneLogin, kCarrierTokenLogin,
            [success](const Value& answer) {
                if (isAccepted(answer)) {
                    logEvent("wren_auth_suc");
                    // The page closes only on acceptance; after a refusal it stays up under the
                    // server's message.
                    QLCarrierLoginClient::getShared().dismissPage();
                } else {
                    logEvent("wren_auth_fail");
                }
                if (success) success(answer);
            },
            [failure](const UrlError* error) {
                logEvent("wren_auth_fail");
                if (failure) failure(error);
            });
    });
}

// Builds the look and the texts of the carrier page afresh for each authorization, so the
// orientation and screen size are those of the moment it opens.
QLCarrierPageSettings QLViewUserVM::carrierPageSettings() {
    const host::Color accent = host::Color::fromRgb(208, 43, 44);
    const QLSdkConfig& config = QLSdkConfig::instance();
    QLCarrierPageSettings settings;
    settings.statusBarStyle = 1;
    settings.customArea = addCarrierPageArea;
    settings.uncheckedImage = host::Image::named("QuillaneSor.bundle/QLyidong_nor");
    settings.checkedImage = host::Image::named("QuillaneSor.bundle/QLyidong_sel");
    settings.webBackImage = host::Image::named("QuillaneSor.bundle/QL_fanhui");
    settings.webBarColor = accent;
    settings.webTitleFont = host::Font::systemFont(15.0);
    settings.uncheckedTip = "请先阅读并勾选《用户协议》和《隐私协议》";
    settings.agreement = "我已阅读并同意&&默认&&《用户协议》和《隐私政策》并使用本机号码校验";
    // The link titles repeat the names used in the agreement text above, so a change of wording
    // has to be made in both.
    settings.links = {{"《用户协议》", config.getUserPolicy()}, {"《隐私政策》", config.getPrivacyPolicy()}};
    settings.linkColor = accent;
    settings.agreementMarks = true;
    settings.initiallyTicked = false;
    const int orientation = host::HostApplication::getShared().getStatusBarOrientation();
    settings.landscape = orientation == host::HostDevice::kOrientationLandscapeLeft ||
                         orientation == host::HostDevice::kOrientationLandscapeRight;
    settings.cornerRadius = 10.0;
    const host::Size screen = host::Screen::getMain().getBounds().size;
    // The factor is a share of the screen width: a screen twice kCarrierPageWidth wide gives 0.5,
    // and one narrower than the page would give more than 1 and is held at 1.
    settings.widthFactor = std::min(1.0, kCarrierPageWidth / screen.width);
    settings.heightFactor = kCarrierPageHeight / screen.height;
    const auto gradient = QLViewTool::createGradientImageWithRect(
        host::Rect{{0, 0}, {300, 40}}, {host::Color::fromRgb(213, 36, 42), host::Color::fromRgb(155, 40, 45)});
    settings.loginButtonImages = {gradient, gradient, gradient};
    return settings;
}

// The SDK's part of the carrier page: its title, a note and the way to the other logins.
void QLViewUserVM::addCarrierPageArea(host::View& area, const host::Rect& loginButton) {
    const double width = area.getFrame().size.width;
    // Half of what is left beside the 200 wide label goes to each side: an area 300 wide puts it
    // at x = 50.
    auto title = std::make_shared<host::Label>(host::Rect{{(width - 200) / 2, 0}, {200, 44}});
    title->setText(QLLanguage::text("一键登录"));
    title->setTextColor(host::Color::black());
    title->setFont(host::Font::boldSystemFont(16.0));
    title->setTextAlignment(host::TextAlignment::Center);
    area.addSubview(title);
    auto note = std::make_shared<host::Label>(host::Rect{{20, 44}, {width - 40, 30}});
    note->setText(QLLanguage::text("「 使用一键登录功能将为您创建或登录本机号码绑定的账户,您也可以选择其他登录方式 」"));
    note->setTextColor(host::Color::lightGray());
    note->setFont(host::Font::systemFont(10.0));
    note->setNumberOfLines(0);
    area.addSubview(note);
    auto other = host::Button::buttonWithType(host::Button::Type::Custom);
    // Placed 15 below the lower edge of the carrier's login button: with y = 100 and a height of
    // 40 it starts at 155. It therefore follows the button wherever the page lays it out.
    other->setFrame(host::Rect{{(width - 200) / 2, loginButton.origin.y + loginButton.size.height + 15}, {200, 30}});
    other->setTitle(QLLanguage::text("其他登录方式"));
    other->getTitleLabel().setFont(host::Font::systemFont(15.0));
    other->setTitleColor(host::Color::fromRgb(208, 43, 44));
    other->addTarget(host::Control::Event::TouchUpInside, [](host::Control&) { showOtherLoginView(); });
    area.addSubview(other);
}

void QLViewUserVM::showOtherLoginView() {
    // The flag is set before the page is dismissed, so it already holds while the page closes and
    // when the other login view is shown.
    QLUIManager::shareIns()->setIsClickOtherLoginBtn(true);
    QLCarrierLoginClient::getShared().dismissPage();
    QLUIManager::shareIns()->showOtherLoginView();
}

// Stores the server's choice of payment road for VMBuy. A member missing from the answer becomes
// "", which VMBuy reads as 0; a transport failure is silent and leaves the earlier values in
// place.
void QLViewUserVM::getPayWay() {
    QLNetBusiness::getPayWay(
        [](const Value& answer) {
            QLUserInfo& user = QLUserInfo::instance();
            user.chpay = textOf(answer, "chpay");
            user.checkSingleAmount = textOf(answer, "checkSingleAmount");
            user.amount = textOf(answer, "amount");
            user.url = textOf(answer, "url");
        },
        ignoreFailure);
}

// Compared as decimal numbers: an order of 6.5 is above an amount of 6.
bool QLViewUserVM::isWithinStoreAmount(const std::string& amount, const std::string& money) {
    double limit = 0;
    double price = 0;
    // Both texts must parse in full, otherwise the result is false. "6" against "6.5" is false,
    // "30" against "6" is true, and equal amounts count as within.
    return parseDecimal(amount, limit) && parseDecimal(money, price) && limit >= price;
}

// Picks the payment road. The delegate's service status comes first and forces the store.
// Otherwise chpay "1" leads to the payment page, except when checkSingleAmount is on and the price
// is within the amount: with an amount of "30", an order of "6" goes to the store and one of "68"
// to the page. With checkSingleAmount "0" the page is used at any price. Any other chpay, also the
// empty one before getPayWay has answered, means the store.
void QLViewUserVM::VMBuy(const QLOrderInfo& order) {
    if (QLSdkConfig::instance().reYunEnabled) {
        // The payment is reported as soon as the purchase is asked for, before an order exists and
        // whichever road is then taken.
        QLAttributionClient::getShared().setPayment(order.cpOrderID, "CNY", std::strtof(order.money.c_str(), nullptr));
    }
    std::shared_ptr<QuillaneDelegate> delegate = QuillanePort::instance()->getDelegate();
    if (delegate && delegate->getServiceStatus()) return getAppleOrder(order);
    const QLUserInfo& user = QLUserInfo::instance();
    if (std::atoi(user.chpay.c_str()) == 1) {
        const bool checksAmount = std::atoi(user.checkSingleAmount.c_str()) != 0;
        if (checksAmount && isWithinStoreAmount(user.amount, order.money)) return getAppleOrder(order);
        return getOtherOrder(order, user.url);
    }
    getAppleOrder(order);
}

void QLViewUserVM::getAppleOrder(const QLOrderInfo& order) {
    AppleOrderMgr& manager = AppleOrderMgr::shareInstance();
    // One store purchase at a time: a second tap is ignored without a message. The flag is set
    // before the request leaves, so the wait for the order is covered too, and both ways of
    // failing below must clear it.
    if (manager.isPurchasing) return;
    manager.isPurchasing = true;
    QLNetBusiness::getOrderInfo(
        order, "", true,
        [order](const Value& answer) {
            if (!isAccepted(answer)) {
                AppleOrderMgr::shareInstance().isPurchasing = false;
                showServerMessage(answer);
                return;
            }
            // From here on the manager owns the flag and clears it when the purchase ends or
            // cannot start.
            AppleOrderMgr::shareInstance().requestIAPWithOrderInfo(order, textOf(answer, "orderID"));
        },
        [](const UrlError* error) {
            showErrorMsg(error);
            AppleOrderMgr::shareInstance().isPurchasing = false;
        });
}

// Does not touch isPurchasing, as the payment happens outside the app and the SDK sees no
// transaction for it. An answer without "url" opens nothing.
void QLViewUserVM::getOtherOrder(const QLOrderInfo& order, const std::string& url) {
    QLNetBusiness::getOrderInfo(
        order, url, false,
        [](const Value& answer) {
            if (memberOf(answer, "url") != nullptr) QLServerUrl::openInSystem(textOf(answer, "url"), "payment page");
        },
        showErrorMsg);
}

// Always takes the payment page, without the choice VMBuy makes. When the answer has no "url", its
// "msg" is shown in a dialog, so the player learns why no page opened.
void QLViewUserVM::VNBuyHFive(const QLOrderInfo& order) {
    QLNetBusiness::h5_getOrderInfo(
        order,
        [](const Value& answer) {
            if (memberOf(answer, "url") != nullptr) {
                QLServerUrl::openInSystem(textOf(answer, "url"), "payment page");
                return;
            }
            QLDialogBox::initWithTitle(QLLanguage::text("温馨提示"), textOf(answer, "msg"), 0, nullptr)->show();
        },
        showErrorMsg);
}

}  // namespace sdk
}  // namespace kite
