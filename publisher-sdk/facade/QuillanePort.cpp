/*
 * Gives the game one object through which to start the SDK, log in, pay and report roles, and
 * forwards most calls to view flows, purchase flows or the network layer. Startup is a chain:
 * initSDKWithModel fills the shared configuration, the user agent is read, network monitoring
 * starts, and the first reachable status sends the startup requests, ending with the device
 * report. Later steps run from callbacks, which hold the shared port weakly and stop if it has
 * gone. Calls for views and purchases don't wait for this chain.
 */
#include "publisher-sdk/facade/QuillanePort.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/Scheduler.h"
#include "host/app/MainThread.h"
#include "host/app/SystemLog.h"
#include "host/device/HostDevice.h"
#include "host/device/ReachabilityMonitor.h"
#include "host/device/TrackingManager.h"
#include "host/runtime/ClassRegistry.h"
#include "host/store/ReviewController.h"
#include "host/ui/Window.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "publisher-sdk/config/QLSdkBuildSettings.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/facade/QLAttributionClient.h"
#include "publisher-sdk/facade/QLCarrierLoginClient.h"
#include "publisher-sdk/facade/QLStandInSettings.h"
#include "publisher-sdk/flow/QLUIManager.h"
#include "publisher-sdk/network/QLDnsServer.h"
#include "publisher-sdk/network/QLLogMgr.h"
#include "publisher-sdk/network/QLNetBusiness.h"
#include "publisher-sdk/purchase/QLLoginOperationsOfViewModel.h"
#include "publisher-sdk/purchase/QLPurchaseFlowsOfViewModel.h"
#include "publisher-sdk/user/QLUserInfo.h"

namespace kite {
namespace sdk {

namespace {

using host::RuntimeValue;
using host::ReachabilityMonitor;

// The one slot for the shared port. Callbacks take their weak references from it, so they follow
// the object that instance() hands out.
std::shared_ptr<QuillanePort>& shared() {
    static std::shared_ptr<QuillanePort> port;
    return port;
}

// With no main scheduler set, the block runs at once on the calling thread, so callers can't count
// on it running after they return.
void postToMain(std::function<void()> block) {
    std::shared_ptr<Scheduler> scheduler = host::UrlSessionConfiguration::getMainScheduler();
    if (scheduler) {
        scheduler->performInMainThread(std::move(block));
    } else {
        block();
    }
}

// What the system's web view answers for "navigator.userAgent" on this device; like the
// web view, it answers later, on the main queue.
void deviceUserAgent(std::function<void(const std::optional<std::string>&)> completion) {
    std::string version = host::HostDevice::getInstance().getSystemVersion();
    // The user agent writes the system version with underscores: "16.4.1" becomes "16_4_1".
    std::replace(version.begin(), version.end(), '.', '_');
    const std::string agent = "Mozilla/5.0 (iPhone; CPU iPhone OS " + version +
                              " like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148";
    postToMain([completion, agent] { completion(agent); });
}

QuillanePort::UserAgentReader& userAgentReader() {
    static QuillanePort::UserAgentReader reader = deviceUserAgent;
    return reader;
}

// A missing key reads as 0, so an answer without "ret" passes the checks for ret == 0 in this
// file.
int32_t integerOf(const ValueMap& answer, const char* key) {
    auto it = answer.find(key);
    return it == answer.end() ? 0 : it->second.toInt();
}

bool truthOf(const ValueMap& answer, const char* key) {
    auto it = answer.find(key);
    return it != answer.end() && it->second.toBool();
}

// The SDK's own view manager, its account operations those of the view model unless others
// were connected (a view manager made anew after a reset starts without any).
QLUIManager* connectedViewManager() {
    const std::shared_ptr<QLUIManager>& manager = QLUIManager::shareIns();
    // Operations that are already connected are kept; only a manager without any gets the default
    // ones.
    if (manager->getOperations() == nullptr) manager->setOperations(std::make_shared<QLLoginOperationsOfViewModel>());
    return manager.get();
}

}  // namespace

// The configuration answer's switches sit next to "ret"; a refusal changes nothing.
void QuillanePort::applySdkConfiguration(const Value& answer) {
    if (answer.getType() != Value::Type::MAP) return;
    const ValueMap& members = answer.getMap();
    if (integerOf(members, "ret") != 0) return;
    QLSdkConfig& config = QLSdkConfig::instance();
    // An accepted answer sets all three switches, so a key it leaves out turns its switch off. The
    // DNS switch needs exactly 1; a value of 2 leaves it off.
    config.quickEnable = truthOf(members, "enableGuestQuickLogin");
    config.oneKeyEnable = truthOf(members, "enableMobileQuickLogin");
    config.setDnsEnable(members.count("useHttpdns") != 0 && integerOf(members, "useHttpdns") == 1);
}

// Purchase flows are there from the start, while view flows fall back to the SDK's view manager
// when first needed. The methods are added under their selector names so that the runtime can call
// them by name.
QuillanePort::QuillanePort()
    : RuntimeObject(kClassName), _purchaseFlows(std::make_shared<QLPurchaseFlowsOfViewModel>()) {
    addMethod("applicationDidEnterBackground:",
              std::function<void(RuntimeValue)>([this](RuntimeValue) { applicationDidEnterBackground(); }));
    addMethod("applicationWillEnterForeground:",
              std::function<void(RuntimeValue)>([this](RuntimeValue) { applicationWillEnterForeground(); }));
    addMethod("application:openURL:options:",
              std::function<bool(RuntimeValue, RuntimeValue, RuntimeValue)>(
                  [this](RuntimeValue, RuntimeValue url, RuntimeValue) { return applicationOpenURL(url.toString()); }));
}

// Makes the port on the first call, and makes a new one on the first call after destroyInstance.
std::shared_ptr<QuillanePort> QuillanePort::instance() {
    if (shared() == nullptr) shared() = std::make_shared<QuillanePort>();
    return shared();
}

void QuillanePort::registerClass() {
    // The plus sign turns the lambda into a plain function pointer, the same kind of argument as
    // getChannelId, which is a static method.
    host::ClassRegistry::getInstance()
        .registerClass(kClassName)
        .addClassMethod("instance", +[]() -> host::RuntimeObjectPtr { return instance(); })
        .addClassMethod("getChannelId", &QuillanePort::getChannelId);
}

void QuillanePort::destroyInstance() {
    // The status block goes first, so no status reaches the port while it is being taken down.
    // Resetting the slot drops only this reference; a caller that still holds the port keeps it
    // alive.
    ReachabilityMonitor::getShared().setStatusBlock(nullptr);
    ReachabilityMonitor::getShared().stopMonitoring();
    shared().reset();
}

void QuillanePort::setUserAgentReader(UserAgentReader reader) {
    // An empty reader restores the device's own, so the stored function can always be called.
    userAgentReader() = reader ? std::move(reader) : UserAgentReader(deviceUserAgent);
}

// Copies the model into the shared configuration before anything else, because the steps below
// read their keys from there. A null model leaves everything as it was and starts nothing.
void QuillanePort::initSDKWithModel(const QLParameterModel* model) {
    if (model == nullptr) return;
    QLSdkConfig& config = QLSdkConfig::instance();
    config.reYunEnabled = model->reYunEnabled;
    config.appID = model->appID;
    config.appKey = model->appKey;
    config.channelID = model->channelID;
    config.reYunKey = model->reYunKey;
    config.urlDomain = model->urlDomain;
    config.dnsDomain = model->dnsDomain;
    config.TYRZSDKAPPID = model->TYRZSDKAPPID;
    config.TYRZSDKAPPKEY = model->TYRZSDKAPPKEY;
    config.deviceIdType = model->deviceIdType;
    config.adGameId = model->adGameId;

    const QLSdkBuildSettings& settings = QLSdkBuildSettings::getShared();
    QLDnsServer::shareIns().setParameterWithDesKey(settings.dnsDesKey, settings.dnsClientId);

    // Must come before the attribution client starts, so that a device id given in the host file
    // is already set by then.
    QLStandInSettings::apply(QLStandInSettings::bundleHostFile());
    if (config.reYunEnabled) {
        QLAttributionClient& attribution = QLAttributionClient::getShared();
        attribution.setPrintLog(model->reYunLogEnabled);
        attribution.startWithAppKey(config.reYunKey, QLAttributionClient::kDefaultChannel);
    }
    QLCarrierLoginClient::getShared().registerAppId(config.TYRZSDKAPPID, config.TYRZSDKAPPKEY);
    // Connects the view manager early, but only when the game has no view flows of its own set on
    // this port.
    if (_viewFlows == nullptr) connectedViewManager();

    // The user agent is read on the main thread: directly when already there, otherwise by a
    // posted block that does nothing if the port has gone by then.
    if (host::MainThread::isCurrent()) {
        readUserAgent();
    } else {
        std::weak_ptr<QuillanePort> weak = shared();
        postToMain([weak] {
            if (auto port = weak.lock()) port->readUserAgent();
        });
    }
}

void QuillanePort::readUserAgent() {
    std::weak_ptr<QuillanePort> weak = shared();
    userAgentReader()([weak](const std::optional<std::string>& agent) {
        // The user agent is stored even if the port has gone. A missing one becomes an empty
        // string and doesn't hold up the startup.
        QLSdkConfig::instance().setUa(agent.value_or(""));
        auto port = weak.lock();
        if (port == nullptr) return;
        port->loadNetInterfaceInit();
    });
}

void QuillanePort::loadNetInterfaceInit() {
    ReachabilityMonitor& monitor = ReachabilityMonitor::getShared();
    std::weak_ptr<QuillanePort> weak = shared();
    // The block is set before monitoring starts, so the first status can't be missed. Mobile data
    // and Wi-Fi both count as reachable; every other status counts as not reachable.
    monitor.setStatusBlock([weak](ReachabilityMonitor::Status status) {
        auto port = weak.lock();
        if (port == nullptr) return;
        port->onReachabilityChange(status == ReachabilityMonitor::Status::ReachableViaWWAN ||
                                   status == ReachabilityMonitor::Status::ReachableViaWiFi);
    });
    monitor.startMonitoring();
}

void QuillanePort::onReachabilityChange(bool reachable) {
    // An unreachable status leaves the monitor running to wait for a better one. The flag makes
    // the startup requests go out once per port, even if another status arrives or the SDK is
    // initialised again.
    if (!reachable || _initUpload) return;
    _initUpload = true;
    ReachabilityMonitor::getShared().stopMonitoring();
    sendStartupRequests();
}

// Starts each request without waiting for the one before. Only the configuration answer is
// handled; the startup role report carries just its operation type and passes no handlers.
void QuillanePort::sendStartupRequests() {
    if (QLViewFlows* flows = viewFlows()) flows->yidongTakeNum();
    QLNetBusiness::getSdkConfig(applySdkConfiguration, nullptr);
    QLGameRole startup;
    startup.opType = kStartupOpType;
    QLNetBusiness::uploadGameRoleInfo(startup, kStartupReportId, nullptr, nullptr);
    askTrackingConsentThenReportDevice();
}

// The consent answer comes on a thread of the system's; the report leaves from the main
// thread, where the SDK's requests start.
void QuillanePort::askTrackingConsentThenReportDevice() {
    // strtod stops at the second dot, so "14.5.1" is compared as 14.5. Systems below the threshold
    // have no consent prompt to wait for and report at once.
    const double systemVersion = std::strtod(host::HostDevice::getInstance().getSystemVersion().c_str(), nullptr);
    if (systemVersion < kTrackingConsentSystemVersion) {
        uploadDeviceInfo();
        return;
    }
    std::weak_ptr<QuillanePort> weak = shared();
    // The status isn't read: the callback only marks the moment when the user has answered, and
    // the report follows.
    host::TrackingManager::getShared().requestTrackingAuthorization([weak](host::TrackingManager::Status) {
        postToMain([weak] {
            if (auto port = weak.lock()) port->uploadDeviceInfo();
        });
    });
}

void QuillanePort::uploadDeviceInfo() { QLNetBusiness::uploadDeviceInfo(nullptr, nullptr); }

void QuillanePort::switchDns(bool enabled) { QLSdkConfig::instance().setDnsEnable(enabled); }

bool QuillanePort::getDnsSta() const { return QLSdkConfig::instance().getDnsEnable(); }

void QuillanePort::login() {
    // The event is logged before the flow starts, so it marks the request to log in, not its
    // outcome.
    QLLogMgr::logEvent(kLoginStartEvent, nullptr, nullptr);
    if (QLViewFlows* flows = viewFlows()) flows->login();
}

void QuillanePort::showSetPasswordView() {
    if (QLViewFlows* flows = viewFlows()) flows->showSetPasswordView();
}

void QuillanePort::showBandPhoneView() {
    if (QLViewFlows* flows = viewFlows()) flows->showBandPhoneView();
}

void QuillanePort::showCancelAccountView() {
    if (QLViewFlows* flows = viewFlows()) flows->showCancelAccountView();
}

void QuillanePort::showUserCenterInfoView() {
    if (QLViewFlows* flows = viewFlows()) flows->showUserCenterInfoView(false);
}

void QuillanePort::showUserFeedbackView() {
    // Opens the same user centre as showUserCenterInfoView; only the flag differs.
    if (QLViewFlows* flows = viewFlows()) flows->showUserCenterInfoView(true);
}

void QuillanePort::loginOut() {
    if (QLViewFlows* flows = viewFlows()) flows->logoutGame();
}

void QuillanePort::uploadGameRoleInfo(const QLGameRole& role) {
    // The role is stored in the shared user before the upload and stays there even if the server
    // refuses it.
    QLUserInfo& user = QLUserInfo::instance();
    user.roleId = role.roleID;
    user.roleName = role.roleName;
    user.zoneId = role.serverID;
    user.zoneName = role.serverName;
    user.roleLevel = role.roleLevel;
    user.roleTime = role.roleTime;
    user.roleVip = role.roleVip;
    user.roleMoney = role.roleMoney;
    std::weak_ptr<QuillanePort> weak = shared();
    // Both handlers share this, so success and failure reach the game the same way. The delegate
    // is looked up when the answer arrives, so one set or replaced during the upload is the one
    // told.
    auto tell = [weak](bool accepted) {
        auto port = weak.lock();
        if (port == nullptr) return;
        if (auto delegate = port->getDelegate()) delegate->QuillaneUploadGameRoleWithResult(accepted);
    };
    QLNetBusiness::uploadGameRoleInfo(
        role, user.gameRoleReportID,
        [tell](const Value& answer) {
            // Accepted means a map whose "ret" is 0; an answer of another type is reported as
            // false, like a network error.
            tell(answer.getType() == Value::Type::MAP && integerOf(answer.getMap(), "ret") == 0);
        },
        [tell](const host::UrlError*) { tell(false); });
}

void QuillanePort::payWithOrderInfo(const QLOrderInfo& order) {
    if (QLPurchaseFlows* flows = purchaseFlows("a purchase")) flows->VMBuy(order);
}

void QuillanePort::payHFiveWithOrderInfo(const QLOrderInfo& order) {
    if (QLPurchaseFlows* flows = purchaseFlows("a web purchase")) flows->VNBuyHFive(order);
}

void QuillanePort::applicationDidEnterBackground() {
    // Reads the field directly instead of through purchaseFlows, so a port without purchase flows
    // passes the event over with no log line.
    if (_purchaseFlows) _purchaseFlows->applicationDidEnterBackgroundAndCheckOrder();
}

void QuillanePort::applicationWillEnterForeground() {
    if (_purchaseFlows) _purchaseFlows->applicationWillEnterForegroundAndCheckOrder();
}

// Every address is reported as handled, and its content isn't read.
bool QuillanePort::applicationOpenURL(const std::string&) { return true; }

void QuillanePort::showScoreReview() {
    host::ReviewController& review = host::ReviewController::getShared();
    if (!review.isOffered()) return;
    // The keyboard goes away before the prompt covers the game.
    if (host::Window* window = host::Window::getKeyWindow()) window->endEditing(true);
    review.requestReview();
}

std::string QuillanePort::Ql_GetSDKCurrentShortVersion() const { return QLSdkConfig::instance().getSdkVersion(); }

// The id belongs to the attribution client, so one given in the host file shows up here once the
// SDK has been initialised.
std::string QuillanePort::Ql_GetCurrentDeviceId() const { return QLAttributionClient::getShared().getDeviceId(); }

std::string QuillanePort::getChannelId() { return QLSdkConfig::instance().channelID; }

// The fallback is looked up on each call and not stored, so a view manager made anew after a reset
// is picked up. The pointer is borrowed from its owner; callers use it at once and don't keep it.
QLViewFlows* QuillanePort::viewFlows() const {
    if (_viewFlows == nullptr) return connectedViewManager();
    return _viewFlows.get();
}

QLPurchaseFlows* QuillanePort::purchaseFlows(const char* operation) const {
    // Logs which operation was dropped but still returns null, so callers must test the result
    // before using it.
    if (_purchaseFlows == nullptr) host::systemLog("QuillanePort: no purchase flow is connected for %s", operation);
    return _purchaseFlows.get();
}

}  // namespace sdk
}  // namespace kite
