#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/runtime/RuntimeObject.h"
#include "publisher-sdk/config/QLGameRole.h"
#include "publisher-sdk/config/QLOrderInfo.h"
#include "publisher-sdk/config/QLParameterModel.h"
#include "publisher-sdk/facade/QLPurchaseFlows.h"
#include "publisher-sdk/facade/QLViewFlows.h"
#include "publisher-sdk/facade/QuillaneDelegate.h"

namespace kite {
namespace sdk {

// The one entry point of the publisher SDK for the game: it starts the SDK, sends the
// start-up requests once the network is there, reports roles, and hands logins, views and
// purchases to the flows that own them. Results go to the delegate. Main thread.
class QuillanePort : public host::RuntimeObject {
public:
    static constexpr const char* kClassName = "QuillanePort";
    static constexpr const char* kLoginStartEvent = "wren_login_start";
    static constexpr const char* kStartupReportId = "0";
    static constexpr int64_t kStartupOpType = 6;
    static constexpr double kTrackingConsentSystemVersion = 14.0;

    // Reads the web user agent and hands it (none: no result) to the completion, later.
    using UserAgentReader = std::function<void(std::function<void(const std::optional<std::string>&)>)>;

    static std::shared_ptr<QuillanePort> instance();
    // Enters the class in the class runtime with its class methods "instance" and
    // "getChannelId", so the application delegate can reach it by name.
    static void registerClass();
    // A fresh process for tests: the next instance() starts anew.
    static void destroyInstance();

    // The web view that reads the user agent; by default a text made from the device facts.
    static void setUserAgentReader(UserAgentReader reader);

    void setViewFlows(std::shared_ptr<QLViewFlows> flows) { _viewFlows = std::move(flows); }
    void setPurchaseFlows(std::shared_ptr<QLPurchaseFlows> flows) { _purchaseFlows = std::move(flows); }
    void setDelegate(std::weak_ptr<QuillaneDelegate> delegate) { _delegate = std::move(delegate); }
    std::shared_ptr<QuillaneDelegate> getDelegate() const { return _delegate.lock(); }

    // Returns before the user agent is read; the start-up requests follow from there.
    void initSDKWithModel(const QLParameterModel* model);
    void loadNetInterfaceInit();
    void uploadDeviceInfo();
    void switchDns(bool enabled);
    bool getDnsSta() const;

    void login();
    void showSetPasswordView();
    void showBandPhoneView();
    void showCancelAccountView();
    void showUserCenterInfoView();
    void showUserFeedbackView();
    void loginOut();

    void uploadGameRoleInfo(const QLGameRole& role);
    void payWithOrderInfo(const QLOrderInfo& order);
    void payHFiveWithOrderInfo(const QLOrderInfo& order);

    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    bool applicationOpenURL(const std::string& url);
    void showScoreReview();

    std::string Ql_GetSDKCurrentShortVersion() const;
    std::string Ql_GetCurrentDeviceId() const;
    static std::string getChannelId();
    // The switches of the server's configuration answer.
    static void applySdkConfiguration(const Value& answer);

    bool isInitUploaded() const { return _initUpload; }

    QuillanePort();

private:
    void readUserAgent();
    void onReachabilityChange(bool reachable);
    void sendStartupRequests();
    void askTrackingConsentThenReportDevice();
    // The SDK's own view manager unless other flows were connected.
    QLViewFlows* viewFlows() const;
    QLPurchaseFlows* purchaseFlows(const char* operation) const;

    bool _initUpload = false;
    std::weak_ptr<QuillaneDelegate> _delegate;
    std::shared_ptr<QLViewFlows> _viewFlows;
    std::shared_ptr<QLPurchaseFlows> _purchaseFlows;
};

}  // namespace sdk
}  // namespace kite
