/*
 * Connects script to the publisher SDK's port. The static methods take JSON text, copy its members
 * into the SDK's own types and call the port; the result methods at the end carry the SDK's
 * answers back by calling script functions. One shared object keeps the callback names and flags
 * between a request and its answer. init creates that object if needed and makes it the port's
 * delegate, and login and pay return early while it does not exist.
 */
#include "shell/WrenUtil.h"

#include <cstdlib>
#include <mutex>

#include "host/app/SystemLog.h"
#include "host/runtime/ClassRegistry.h"
#include "publisher-sdk/config/QLGameRole.h"
#include "publisher-sdk/config/QLOrderInfo.h"
#include "publisher-sdk/config/QLParameterModel.h"
#include "publisher-sdk/facade/QuillanePort.h"
#include "publisher-sdk/util/QLDictionaryUtils.h"
#include "shell/Helper.h"

using kite::Value;
using kite::ValueMap;
using kite::sdk::QuillanePort;

namespace {

// Guards the shared pointer, not the members of the object behind it. Callers receive their own
// shared_ptr, so the object stays alive for them even if destroyInstance runs in the meantime.
std::mutex classLock;
std::shared_ptr<WrenUtil> shared;

ValueMap dictionaryOf(const std::string& json) {
    std::optional<Value> parsed = Helper::jsonStrToDict(json);
    // Broken JSON and JSON whose top level is no object both end as an empty map, so each member
    // then reads as missing.
    if (!parsed.has_value() || parsed->getType() != Value::Type::MAP) return {};
    return parsed->getMap();
}

// A member as the platform writes it into a text ("%@"): numbers without trailing zeros;
// "" when missing.
std::string textOf(const ValueMap& dictionary, const char* key) {
    auto it = dictionary.find(key);
    if (it == dictionary.end() || it->second.isNull()) return "";
    return kite::sdk::QLDictionaryUtils::describe(it->second);
}

bool truthOf(const ValueMap& dictionary, const char* key) {
    auto it = dictionary.find(key);
    // A missing member counts as false.
    return it != dictionary.end() && it->second.toBool();
}

void copyMember(const ValueMap& from, const char* key, ValueMap& to) {
    auto it = from.find(key);
    // The value keeps its type, so a numeric id stays a number in the answer. A missing member is
    // left out and not sent as null.
    if (it != from.end()) to[key] = it->second;
}

// 3 and 5 are swapped between the game's codes and the SDK's; other codes are not reported.
std::optional<int64_t> reportedOpType(int64_t gameOpType) {
    switch (gameOpType) {
        case 2: return 2;
        case 3: return 5;
        case 5: return 3;
        default: return std::nullopt;
    }
}

}  // namespace

void WrenUtil::registerClass() {
    // The plus sign turns the lambda into a plain function pointer, and its declared return type
    // converts the WrenUtil pointer into a RuntimeObjectPtr.
    kite::host::ClassRegistry::getInstance()
        .registerClass(kClassName)
        .addClassMethod("getInstance", +[]() -> kite::host::RuntimeObjectPtr { return getInstance(); })
        .addClassMethod("init:", &WrenUtil::init)
        .addClassMethod("login:sCb:", &WrenUtil::login)
        .addClassMethod("loginOut", &WrenUtil::loginOut)
        .addClassMethod("setCheckServer:", &WrenUtil::setCheckServer)
        .addClassMethod("isInited", &WrenUtil::isInited)
        .addClassMethod("getChannelId", &WrenUtil::getChannelId)
        .addClassMethod("uploadGameRoleInfo:", &WrenUtil::uploadGameRoleInfo)
        .addClassMethod("pay:sCb:", &WrenUtil::pay)
        .addClassMethod("payWithOrderInfo:", &WrenUtil::payWithOrderInfo)
        .addClassMethod("showUserCenter", &WrenUtil::showUserCenter)
        .addClassMethod("showShopScore", &WrenUtil::showShopScore);
}

std::shared_ptr<WrenUtil> WrenUtil::getInstance() {
    std::lock_guard<std::mutex> lock(classLock);
    if (shared == nullptr) shared = std::make_shared<WrenUtil>();
    return shared;
}

std::shared_ptr<WrenUtil> WrenUtil::existingInstance() {
    std::lock_guard<std::mutex> lock(classLock);
    // May be null: unlike getInstance this never creates the object, which lets login,
    // setCheckServer and pay do nothing when there is none.
    return shared;
}

void WrenUtil::destroyInstance() {
    std::lock_guard<std::mutex> lock(classLock);
    shared.reset();
}

void WrenUtil::init(const std::string& json) {
    std::shared_ptr<WrenUtil> self = getInstance();
    const ValueMap parameters = dictionaryOf(json);
    kite::sdk::QLParameterModel model;
    // Absent texts become "" and absent flags false, so partial JSON still assigns each of these
    // fields.
    model.channelID = textOf(parameters, "channelID");
    model.appID = textOf(parameters, "appID");
    model.appKey = textOf(parameters, "appKey");
    model.reYunKey = textOf(parameters, "reYunKey");
    model.urlDomain = textOf(parameters, "urlDomain");
    model.dnsDomain = textOf(parameters, "dnsDomain");
    model.reYunEnabled = truthOf(parameters, "reYunEnabled");
    model.TYRZSDKAPPID = textOf(parameters, "TYRZSDKAPPID");
    model.TYRZSDKAPPKEY = textOf(parameters, "TYRZSDKAPPKEY");
    model.reYunLogEnabled = truthOf(parameters, "reYunLogEnabled");
    model.deviceIdType = 0;
    model.adGameId = kAdGameId;
    std::shared_ptr<QuillanePort> port = QuillanePort::instance();
    // The model is a local, so the pointer passed here is good only until init returns.
    port->initSDKWithModel(&model);
    // Records that the SDK's init call has returned; no result of it is consulted.
    self->bInited = true;
    port->setDelegate(self);
}

void WrenUtil::login(const std::string& loginCallback, const std::string& logoutCallback) {
    std::shared_ptr<WrenUtil> self = existingInstance();
    if (self == nullptr) return;
    // Both names are stored before the port is asked, so a result delivered during the call
    // already finds them. A further login replaces them.
    self->sLoginCb = loginCallback;
    self->sLoginOutCb = logoutCallback;
    QuillanePort::instance()->login();
}

void WrenUtil::loginOut() { QuillanePort::instance()->loginOut(); }

void WrenUtil::setCheckServer(bool check) {
    if (std::shared_ptr<WrenUtil> self = existingInstance()) self->bCheckServer = check;
}

// Asking creates the object when there is none, after which login and pay no longer return early.
bool WrenUtil::isInited() { return getInstance()->bInited; }

std::string WrenUtil::getChannelId() { return QuillanePort::getChannelId(); }

void WrenUtil::uploadGameRoleInfo(const std::string& json) {
    const ValueMap info = dictionaryOf(json);
    // The code may be a number or a text in the JSON, since both pass through text: 3 and "3" are
    // each reported as 5. A missing member gives "", which reads as 0, has no reported code and
    // ends the upload.
    const std::optional<int64_t> opType = reportedOpType(std::atoll(textOf(info, "opType").c_str()));
    if (!opType.has_value()) return;
    kite::sdk::QLGameRole role;
    role.opType = *opType;
    role.roleID = textOf(info, "roleID");
    role.roleName = textOf(info, "roleName");
    role.serverName = textOf(info, "serverName");
    role.serverID = textOf(info, "serverID");
    // The game's member names differ from the SDK's for this field and the two after it.
    role.roleVip = textOf(info, "vipLv");
    role.roleMoney = textOf(info, "amount");
    role.roleTime = textOf(info, "roleCreateTime");
    QuillanePort::instance()->uploadGameRoleInfo(role);
}

void WrenUtil::pay(const std::string& json, const std::string& payCallback) {
    std::shared_ptr<WrenUtil> self = existingInstance();
    if (self == nullptr) return;
    // The name is kept before the order goes out. Building and sending the order is left to
    // payWithOrderInfo, which script can also call on its own, and then the stored name stays as
    // it was.
    self->sPayCb = payCallback;
    payWithOrderInfo(json);
}

// The order text holds no secret: it is logged whole, as the game's support expects.
void WrenUtil::payWithOrderInfo(const std::string& json) {
    const ValueMap info = dictionaryOf(json);
    kite::sdk::QLOrderInfo order;
    order.productName = textOf(info, "productName");
    // The price travels as text like the other members, so a JSON number is written out without
    // trailing zeros.
    order.money = textOf(info, "money");
    order.serverID = textOf(info, "serverID");
    order.serverName = textOf(info, "serverName");
    order.roleID = textOf(info, "roleID");
    order.roleName = textOf(info, "roleName");
    order.gameCallbackUrl = textOf(info, "gameCallbackUrl");
    order.cpOrderID = textOf(info, "cpOrderID");
    order.extension = textOf(info, "extension");
    order.productID = textOf(info, "productID");
    kite::host::systemLog("ios payinfo:%s", json.c_str());
    QuillanePort::instance()->payWithOrderInfo(order);
}

void WrenUtil::showUserCenter() { QuillanePort::instance()->showUserCenterInfoView(); }

void WrenUtil::showShopScore() { QuillanePort::instance()->showScoreReview(); }

// The token goes to script, whose game server needs it, but never into the log.
void WrenUtil::QuillaneLoginWithResult(const ValueMap& result, const std::string& appId) {
    // An empty name means that no login is waiting or that its answer was already delivered, so an
    // unrequested or repeated result is dropped.
    if (sLoginCb.empty()) return;
    const int ret = std::atoi(textOf(result, "ret").c_str());
    kite::host::systemLog("login result: ret %d, id %s, userID %s, wrenID %s", ret, textOf(result, "id").c_str(),
                          textOf(result, "userID").c_str(), textOf(result, "wrenID").c_str());
    // ret goes back as text whatever its type in the result, and appId comes from the argument,
    // not from the result.
    ValueMap answer{{"ret", Value(std::to_string(ret))}, {"appId", Value(appId)}};
    for (const char* member : {"id", "userID", "wrenID", "token"}) copyMember(result, member, answer);
    // The name is copied and cleared before script runs, because the script function may call
    // login again; clearing afterwards would wipe out the name which that login has just stored.
    const std::string callback = sLoginCb;
    sLoginCb.clear();
    Helper::doCallback(callback, Helper::dictToJsonStr(Value(answer)));
}

void WrenUtil::QuillaneLoginOutWithResult(bool success) {
    // login stores this name, so one login allows one logout report; later ones are dropped until
    // login runs again.
    if (sLoginOutCb.empty()) return;
    const std::string callback = sLoginOutCb;
    // Cleared before the call for the same reason as the login name. Success sends {"code":0} and
    // failure {"code":1}.
    sLoginOutCb.clear();
    Helper::doCallback(callback, "{\"code\":" + std::to_string(success ? 0 : 1) + "}");
}
