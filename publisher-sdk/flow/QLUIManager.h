#pragma once

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "host/app/HostTimers.h"
#include "publisher-sdk/facade/QLViewFlows.h"
#include "publisher-sdk/flow/QLBannerView.h"
#include "publisher-sdk/flow/QLLoginOperations.h"
#include "publisher-sdk/widget/QLTransluctView.h"

namespace kite {
namespace sdk {

class QLAccountCancelView;
class QLLoginView;
class QLUserCenterNavigationView;
class QuillaneDelegate;

// The one object that decides which SDK view is on screen: it carries a login from the
// game's request to the delegate's login result (automatic, carrier page or login card,
// then the checks every login passes, the banner and the timers), logs out and runs the
// message check of a logged-in player. Main thread.
class QLUIManager : public QLViewFlows,
                    public QLBannerViewDelegate,
                    public std::enable_shared_from_this<QLUIManager> {
public:
    static constexpr double kMessageCheckSeconds = 300.0;
    static constexpr int kCancellationStatus = 10;

    static std::shared_ptr<QLUIManager> shareIns();
    // A fresh process for tests.
    static void destroyInstance();

    // The view model's account operations; without them a login falls back to the card.
    void setOperations(std::shared_ptr<QLLoginOperations> operations) { _operations = std::move(operations); }
    QLLoginOperations* getOperations() const { return _operations.get(); }

    // QLViewFlows
    void login() override;
    void logoutGame() override;
    void showSetPasswordView() override;
    void showBandPhoneView() override;
    void showCancelAccountView() override;
    void showUserCenterInfoView(bool feedback) override;
    void yidongTakeNum() override;

    void showLoginView();
    void showOneKeyLoginView();
    void showOtherLoginView();
    void receiveLoginSuccessMsg(const Value& answer);
    void checkUserCardAuthInfo(const Value& answer);
    void checkBandPhoneInfo(const Value& answer);
    void loginSuccessAndSendToSdkInterface(const Value& answer);
    void reLogin();

    void showBackView();
    void closeAllView();
    void updateRotStatus();
    void startLoopMessageTimer();
    void stopLoopMessageTimer();

    void QLBannerViewButtonClicked() override;

    // The carrier page's other-login button, as the view model reports it.
    void setIsClickOtherLoginBtn(bool clicked) { _isClickOtherLoginBtn = clicked; }
    bool getIsClickOtherLoginBtn() const { return _isClickOtherLoginBtn; }
    bool getIsOperating() const { return _isOperating; }
    bool getIsTakeNum() const { return _isTakeNum; }
    void setIsTakeNum(bool taken) { _isTakeNum = taken; }
    bool isMessageTimerRunning() const { return _msgTimer != 0; }

    const std::shared_ptr<QLTransluctView>& backView();
    bool hasBackView() const { return _backView != nullptr; }
    const std::shared_ptr<QLLoginView>& loginView();
    const std::shared_ptr<QLAccountCancelView>& cancelAccountView();
    // The user centre, made on first use and kept until closeAllView.
    const std::shared_ptr<QLUserCenterNavigationView>& userNavView();
    bool hasUserNavView() const { return _userNavView != nullptr; }
    const std::shared_ptr<QLBannerView>& getLastBanner() const { return _lastBanner; }

    QLUIManager() = default;

private:
    static std::shared_ptr<QuillaneDelegate> delegate();
    void showWithdrawalDialog(const Value& answer);
    void showOnBackView(const std::shared_ptr<host::View>& card);

    std::shared_ptr<QLLoginOperations> _operations;
    std::shared_ptr<QLTransluctView> _backView;
    std::shared_ptr<QLLoginView> _loginView;
    std::shared_ptr<QLAccountCancelView> _cancelAccountView;
    std::shared_ptr<QLUserCenterNavigationView> _userNavView;
    std::shared_ptr<QLBannerView> _lastBanner;
    bool _isOperating = false;
    bool _isTakeNum = false;
    bool _isClickOtherLoginBtn = false;
    host::HostTimers::TimerId _msgTimer = 0;
};

}  // namespace sdk
}  // namespace kite
