/*
 * Turns each server call into a URL and a ValueMap and passes both to QLNetTransporter, along with
 * the caller's two blocks, which are moved through untouched. Small helpers build the parts that
 * several calls share: the address, the device fields, the order fields and the attribution
 * object. All calls are signed through signedPost except getPayWay, which posts unsigned. The
 * configuration and user singletons must be filled before a call, because whatever they hold at
 * that moment is what goes out. Two methods can turn a call down locally, and they report it
 * through the same failure block. The only thing stored here is the first-start flag.
 */
#include "publisher-sdk/network/QLNetBusiness.h"

#include <cstdio>
#include <cstdlib>

#include "host/app/SystemLog.h"
#include "host/device/UserDefaults.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/device/QLDeviceInfo.h"
#include "publisher-sdk/device/QLSdkDevice.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/util/QLDictionaryUtils.h"
#include "publisher-sdk/util/QLServerUrl.h"
#include "publisher-sdk/util/QLStringUtils.h"

namespace kite {
namespace sdk {

namespace {

QLSdkConfig& config() { return QLSdkConfig::instance(); }
QLUserInfo& user() { return QLUserInfo::instance(); }

// The buffer fits the longest long long, 20 characters with its sign, plus the terminator.
std::string decimal(long long number) {
    char text[24];
    std::snprintf(text, sizeof(text), "%lld", number);
    return text;
}

// B + path + A, optionally followed by "/" and a last part.
std::string addressOf(const std::string& path, const std::string& last = "") {
    // No slash is inserted before path or appID, so urlDomain and path must each end in one. With
    // an appID of 7, "login/" ends the address in login/7, and "requestPay/" with "appstore" ends
    // it in requestPay/7/appstore. An empty last part adds no trailing slash either.
    const std::string address = config().urlDomain + path + config().appID;
    return last.empty() ? address : address + "/" + last;
}

// The password as the protocol carries it; an empty one stays empty.
std::string passwordDigest(const std::string& password) {
    // The empty text is kept away from md5Str because a digest in its place would look to the
    // server like a password that was typed.
    return password.empty() ? std::string() : QLStringUtils::md5Str(password);
}

// An adGameId of 0 means none is configured, and then the key is left out instead of being sent as
// "0". Call this before signedPost, since the signature covers only what is in the map by then.
void addAdGameId(ValueMap& parameters) {
    if (config().adGameId != 0) parameters["ad_game_id"] = Value(decimal(config().adGameId));
}

// Takes the map by value, so callers can pass a braced list or a map they built up. Everything in
// it is signed; signType, when given, is added by the transport after the signature is made.
void signedPost(const std::string& url, ValueMap parameters, QLNetBusiness::Success success,
                QLNetBusiness::Failure failure, const std::optional<std::string>& signType = std::nullopt) {
    QLNetTransporter::postWithUrl(url, parameters, signType, std::move(success), std::move(failure));
}

// The common start of both login calls, which add their own fields to the returned map. It is
// built anew for each call so that "ts" is the time of that call.
ValueMap deviceParameters() {
    return {{"channelID", Value(config().channelID)},
            {"ts", Value(QLDeviceInfo::currentTimeStr())},
            {"deviceID", Value(QLSdkDevice::getDeviceId())},
            {"idfa", Value(QLDeviceInfo::idfa())}};
}

// Only the first device report after installation says "start".
std::string firstStart() {
    // The flag is stored while the parameters are being built, before the request leaves. A report
    // that fails has therefore used up the "start", and the next one says "unStart".
    host::UserDefaults& defaults = host::UserDefaults::getStandard();
    if (!defaults.getValue(QLNetBusiness::kFirstStartKey).isNull()) return "unStart";
    defaults.setValue(QLNetBusiness::kFirstStartKey, Value("1"));
    return "start";
}

// The fields shared by H5 orders and store or channel orders. The callers differ in what they pass
// as productID and body, so check both when changing either. The platform data is turned into JSON
// text first because it travels as one ordinary form parameter inside the signed map.
ValueMap orderParameters(const QLOrderInfo& order, const std::string& productID, const std::string& body) {
    const ValueMap platformData{{"subject", Value(order.productName)}, {"body", Value(body)}};
    return {{"cpOrderID", Value(order.cpOrderID)},
            {"extension", Value(order.extension)},
            {"gameCallbackUrl", Value(order.gameCallbackUrl)},
            {"userID", Value(user().userID)},
            {"wrenID", Value(user().wrenID)},
            {"serverID", Value(order.serverID)},
            {"serverName", Value(order.serverName)},
            {"roleID", Value(order.roleID)},
            {"roleName", Value(order.roleName)},
            {"money", Value(order.money)},
            {"productID", Value(productID)},
            {"channelID", Value(config().channelID)},
            {"ts", Value(QLDeviceInfo::currentTimeStr())},
            {"payPlatformData", Value(QLDictionaryUtils::toJsonStr(Value(platformData)))}};
}

// A text member of the attribution object; one without a value is left out.
void addText(ValueMap& object, const char* key, const std::string& value) {
    if (!value.empty()) object[key] = Value(value);
}

// Indexed by CaptchaAction, so the order must follow that enum: 0 is "register" and 3 is "login".
// A new action needs an entry here and a wider range check in getCaptchaByPhoneNum.
const char* const kCaptchaActions[] = {"register", "bind", "update", "login"};

}  // namespace

// Looks for the shortest decimal text that reads back as the same float, then returns that text as
// a double. For "6.5", one digit gives "6", which differs, and two give "6.5", which matches.
// Converting the float directly would turn "0.1" into 0.10000000149. Text that is no number
// becomes 0.
Value QLNetBusiness::amountNumber(const std::string& money) {
    const float amount = std::strtof(money.c_str(), nullptr);
    char text[32];
    // Nine significant digits are enough to identify any finite float, so the loop needs no case
    // for running out of digits.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(amount));
        if (std::strtof(text, nullptr) == amount) break;
    }
    return Value(std::strtod(text, nullptr));
}

// Builds a nested object: "ReYun" holds the app, the player and the payment context, and "ad_wren"
// is present only when an adGameId is set. The amount is a JSON number, unlike the text "money" of
// the order itself. The payment type and currency are constants, the same for store and channel
// orders.
ValueMap QLNetBusiness::attribution(const QLOrderInfo& order) {
    // The attribution client's own device id ("_deviceid", "_idfa") does not exist on this
    // host, so those members are left out like any other without a value.
    ValueMap context{{"_paymenttype", Value("AppStore")},
                     {"_currencytype", Value("CNY")},
                     {"_currencyamount", amountNumber(order.money)},
                     {"_ryos", Value("iOS")}};
    addText(context, "_transactionid", order.cpOrderID);
    addText(context, "_tz", QLDeviceInfo::timeZoneStr());
    addText(context, "_ip", QLDeviceInfo::WANIPAdress());
    ValueMap reYun{{"context", Value(context)}};
    addText(reYun, "appid", config().reYunKey);
    addText(reYun, "who", user().userID);
    ValueMap ad{{"ReYun", Value(reYun)}};
    if (config().adGameId != 0) {
        ad["ad_wren"] = Value(ValueMap{{"deviceID", Value(QLSdkDevice::getDeviceId())},
                                       {"ad_game_id", Value(decimal(config().adGameId))}});
    }
    return ad;
}

// Here the channel is part of the path, so the timestamp is the only parameter besides the
// signature.
void QLNetBusiness::getSdkConfig(Success success, Failure failure) {
    signedPost(addressOf("api/config/", config().channelID), {{"ts", Value(QLDeviceInfo::currentTimeStr())}},
               std::move(success), std::move(failure));
}

// Both fields carry the digest of the one password given, so comparing the two entries a player
// typed is up to the caller.
void QLNetBusiness::setPassword(const std::string& password, Success success, Failure failure) {
    const std::string digest = QLStringUtils::md5Str(password);
    signedPost(addressOf("api/auth/setPassword/"),
               {{"password", Value(digest)}, {"repassword", Value(digest)}, {"ts", Value(QLDeviceInfo::currentTimeStr())}},
               std::move(success), std::move(failure));
}

// The report's "id" is the caller's reportId, not the userID of the user record. The operation
// type is a number in QLGameRole and goes as decimal text.
void QLNetBusiness::uploadGameRoleInfo(const QLGameRole& role, const std::string& reportId, Success success,
                                       Failure failure) {
    signedPost(addressOf("api/analytics/userLog/report/"),
               {{"id", Value(reportId)},
                {"appID", Value(config().appID)},
                {"channelID", Value(config().channelID)},
                {"deviceID", Value(QLSdkDevice::getDeviceId())},
                {"opType", Value(decimal(role.opType))},
                {"roleID", Value(role.roleID)},
                {"roleLevel", Value(role.roleLevel)},
                {"roleName", Value(role.roleName)},
                {"serverID", Value(role.serverID)},
                {"serverName", Value(role.serverName)},
                {"ts", Value(QLDeviceInfo::currentTimeStr())}},
               std::move(success), std::move(failure));
}

void QLNetBusiness::uploadDeviceInfo(Success success, Failure failure) {
    // Read once and used for both "deviceID" and "deviceImei", so the two fields agree within a
    // report.
    const std::string deviceId = QLSdkDevice::getDeviceId();
    // Building this map has a side effect: firstStart() sets its stored flag. Do not build it for
    // a report that will not be sent.
    ValueMap parameters{{"deviceID", Value(deviceId)},
                        {"deviceDpi", Value(QLDeviceInfo::dpi())},
                        {"deviceImei", Value(deviceId)},
                        {"deviceOS", Value("2")},
                        {"deviceType", Value(QLDeviceInfo::model())},
                        {"mac", Value("no mac")},
                        {"channelID", Value(config().channelID)},
                        {"ts", Value(QLDeviceInfo::currentTimeStr())},
                        {"idfa", Value(QLDeviceInfo::idfa())},
                        {"first_start", Value(firstStart())}};
    addAdGameId(parameters);
    signedPost(addressOf("api/other/device/report/"), parameters, std::move(success), std::move(failure));
}

// Passes cpProductID as the product and productID as the body of the platform data, where
// getOrderInfo passes productID and the extension. An H5 order carries no "ad" object.
void QLNetBusiness::h5_getOrderInfo(const QLOrderInfo& order, Success success, Failure failure) {
    signedPost(addressOf("h5pay/"), orderParameters(order, order.cpProductID, order.productID), std::move(success),
               std::move(failure), std::string("rsa"));
}

void QLNetBusiness::getOrderInfo(const QLOrderInfo& order, const std::string& url, bool isApple, Success success,
                                 Failure failure) {
    // The check comes before anything is built, so a rejected address never receives the order or
    // the player's ids. A store order skips it because its url argument is not used.
    if (!isApple && !QLServerUrl::isWebAddress(url)) {
        host::systemLog("QuillaneSDK: refused to post a channel order: its address is not http or https");
        QLNetTransporter::refuse(std::move(failure), host::UrlErrorCode::UnsupportedURL);
        return;
    }
    ValueMap parameters = orderParameters(order, order.productID, order.extension);
    // Added before signedPost so that the signature covers it. Like payPlatformData, it is JSON
    // text inside a form field.
    parameters["ad"] = Value(QLDictionaryUtils::toJsonStr(Value(attribution(order))));
    signedPost(isApple ? addressOf("requestPay/", "appstore") : url, parameters, std::move(success), std::move(failure),
               std::string("rsa"));
}

void QLNetBusiness::sendExceptionOrderId(const std::string& orderId, Success success, Failure failure) {
    signedPost(addressOf("api/analytics/exceptionOrder/"),
               {{"orderID", Value(orderId)}, {"ts", Value(QLDeviceInfo::currentTimeStr())}}, std::move(success),
               std::move(failure));
}

// A missing id and an empty one are treated alike: the key is left out, not sent blank.
void QLNetBusiness::gameTimeWithUniqueId(const std::optional<std::string>& uniqueId, Success success,
                                         Failure failure) {
    ValueMap parameters{{"ts", Value(QLDeviceInfo::currentTimeStr())}};
    if (uniqueId && !uniqueId->empty()) parameters["uniqueId"] = Value(*uniqueId);
    signedPost(addressOf("api/antiAddiction/onlineLimit/"), parameters, std::move(success), std::move(failure));
}

void QLNetBusiness::getPayWay(Success success, Failure failure) {
    // The query values go as they are ("timezone=+8"): the server reads them so.
    const std::string url = config().urlDomain + "channelPay/" + config().appID + "?channel_id=" + config().channelID +
                            "&locale=" + QLDeviceInfo::languageStr() + "&timezone=" + QLDeviceInfo::timeZoneStr();
    // Calls postByUrl directly, so no "sign" is added, and the query in the URL carries the real
    // arguments. A map has to be passed all the same, because postByUrl sends nothing when it gets
    // no parameters.
    QLNetTransporter::postByUrl(url, ValueMap{{"test", Value("test")}}, std::move(success), std::move(failure));
}

// The amount goes as the caller's text, without the conversion amountNumber makes for the
// attribution object. The address ends in "appstore", as that of a store order does.
void QLNetBusiness::sendAppleRecieptWith(const std::string& orderId, const std::string& transactionReceipt,
                                         const std::string& platformOrderID, const std::string& money, Success success,
                                         Failure failure) {
    signedPost(addressOf("paycallback/", "appstore"),
               {{"cpOrderID", Value(orderId)},
                {"transactionReceipt", Value(transactionReceipt)},
                {"platformOrderID", Value(platformOrderID)},
                {"money", Value(money)}},
               std::move(success), std::move(failure));
}

void QLNetBusiness::authenticationWithUserName(const std::string& realName, const std::string& idCardNum,
                                               Success success, Failure failure) {
    signedPost(addressOf("api/auth/idCard/"),
               {{"realName", Value(realName)}, {"idCardNo", Value(idCardNum)}, {"ts", Value(QLDeviceInfo::currentTimeStr())}},
               std::move(success), std::move(failure));
}

// The passwordDigest parameter hides the helper function of the same name, so inside this method
// the name means the stored text and the helper cannot be called.
void QLNetBusiness::bindPhoneWithPwd(const std::string& passwordDigest, const std::string& code,
                                     const std::string& phone, Success success, Failure failure) {
    ValueMap parameters{{"code", Value(code)},
                        {"phoneNumber", Value(phone)},
                        {"userID", Value(user().userID)},
                        {"ts", Value(QLDeviceInfo::currentTimeStr())}};
    // The stored password is already the MD5 text the login sent; hashing it again would
    // send a digest the server never saw.
    if (!passwordDigest.empty()) parameters["pwd"] = Value(passwordDigest);
    signedPost(addressOf("bind/"), parameters, std::move(success), std::move(failure));
}

// The player is identified by the old password. The new one fills both "password" and
// "repassword", so a mistyped repeat must be caught before this call.
void QLNetBusiness::modifyPassword(const std::string& oldPassword, const std::string& newPassword, Success success,
                                   Failure failure) {
    const std::string digest = QLStringUtils::md5Str(newPassword);
    signedPost(addressOf("api/auth/changePassword/"),
               {{"oldPassword", Value(QLStringUtils::md5Str(oldPassword))},
                {"password", Value(digest)},
                {"repassword", Value(digest)},
                {"ts", Value(QLDeviceInfo::currentTimeStr())}},
               std::move(success), std::move(failure));
}

// The variant for a player who proves the phone number with a code instead of the old password.
// Mind the argument order: the new password comes first here but second in the other overload, and
// since all of them are strings the compiler cannot catch a swap.
void QLNetBusiness::modifyPassword(const std::string& newPassword, const std::string& phone, const std::string& code,
                                   Success success, Failure failure) {
    signedPost(addressOf("update/"),
               {{"pwd", Value(QLStringUtils::md5Str(newPassword))},
                {"code", Value(code)},
                {"phoneNumber", Value(phone)},
                {"ts", Value(QLDeviceInfo::currentTimeStr())}},
               std::move(success), std::move(failure));
}

void QLNetBusiness::getCaptchaByPhoneNum(const std::string& phone, int32_t action, Success success, Failure failure) {
    // The action indexes kCaptchaActions below, so -1 or 4 would read outside the table. An action
    // out of range is logged and answered through the failure block without a request; 2 passes
    // and sends "update".
    if (action < kRegisterCode || action > kLoginCode) {
        host::systemLog("QuillaneSDK: no SMS code action %d", action);
        QLNetTransporter::refuse(std::move(failure), host::UrlErrorCode::Unknown);
        return;
    }
    signedPost(addressOf("sendSMS/"),
               {{"action", Value(kCaptchaActions[action])},
                {"phoneNumber", Value(phone)},
                {"ts", Value(QLDeviceInfo::currentTimeStr())}},
               std::move(success), std::move(failure));
}

// The account type comes from the user record, so that record must still describe the account the
// token belongs to. No account or password fields are sent.
void QLNetBusiness::loginWithToken(const std::string& token, Success success, Failure failure) {
    ValueMap parameters = deviceParameters();
    parameters["type"] = Value(decimal(user().getAccountType()));
    parameters["token"] = Value(token);
    addAdGameId(parameters);
    signedPost(addressOf("login/"), parameters, std::move(success), std::move(failure));
}

// The meaning of account depends on the login: a user ID for an account login, a phone number for
// a password or SMS login, the carrier's token for a token login. A guest login ignores it and
// sends only the device fields and the type.
void QLNetBusiness::loginWithAcount(const std::string& account, const std::string& password, const std::string& smsCode,
                                    int32_t loginType, int32_t phoneLoginType, Success success, Failure failure) {
    ValueMap parameters = deviceParameters();
    parameters["type"] = Value(decimal(loginType));
    if (loginType != kGuestLogin) {
        std::string userID, pwd, phoneNumber, phoneToken, code;
        // Stays "1" for a phone login with a password and also for an account login, which has no
        // phone type of its own.
        std::string phoneType = "1";
        if (loginType == kAccountLogin) {
            userID = account;
            pwd = passwordDigest(password);
        } else if (loginType == kPhoneLogin && phoneLoginType == kPhonePassword) {
            pwd = passwordDigest(password);
            phoneNumber = account;
        } else if (loginType == kPhoneLogin && phoneLoginType == kCarrierToken) {
            phoneType = "2";
            phoneToken = account;
        } else if (loginType == kPhoneLogin && phoneLoginType == kSmsCode) {
            phoneType = "3";
            phoneNumber = account;
            code = smsCode;
        }
        // All six fields go out in each non-guest login, blank where the chosen way does not use
        // them. An SMS login, for example, sends phoneType "3", the phone number and the code,
        // with userID, pwd and phoneToken empty.
        parameters["userID"] = Value(userID);
        parameters["pwd"] = Value(pwd);
        parameters["phoneNumber"] = Value(phoneNumber);
        parameters["phoneType"] = Value(phoneType);
        parameters["phoneToken"] = Value(phoneToken);
        parameters["code"] = Value(code);
    }
    addAdGameId(parameters);
    // A guest has no account to log in to, so that type goes to "register/" and the others to
    // "login/".
    signedPost(addressOf(loginType == kGuestLogin ? "register/" : "login/"), parameters, std::move(success),
               std::move(failure));
}

// The token goes in the body here, in addition to the Authorization header that the transport puts
// on the request. Without one the field is empty.
void QLNetBusiness::applyDeleteAccountWithIsDelete(bool isDelete, Success success, Failure failure) {
    signedPost(addressOf("api/writeOff/"),
               {{"action", Value(isDelete ? "1" : "2")}, {"token", Value(user().getToken().value_or(""))}},
               std::move(success), std::move(failure));
}

// The order center addresses do not contain the appID; the server gets it from the W-SDK-APP
// header set in makeRequest.
void QLNetBusiness::cancelOrderWithOrderId(const std::string& orderId, Success success, Failure failure) {
    signedPost(config().urlDomain + "v5/order_center/cancel", {{"order_id", Value(orderId)}}, std::move(success),
               std::move(failure));
}

// The "uid" is the gameRoleReportID of the user record, not its userID. The page size is fixed at
// 10, so a caller moves through the list by page number alone.
void QLNetBusiness::getOrderListWithPage(int32_t page, Success success, Failure failure) {
    signedPost(config().urlDomain + "v5/order_center/list",
               {{"page", Value(decimal(page))},
                {"page_size", Value("10")},
                {"uid", Value(user().gameRoleReportID)},
                {"mobile", Value(user().getPhoneNumber())}},
               std::move(success), std::move(failure));
}

}  // namespace sdk
}  // namespace kite
