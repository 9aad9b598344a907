/*
 * Carries a login through a chain of steps that pass the same server answer along: stored token,
 * carrier page or login card, then the account-deletion dialog, the real-name card and the phone
 * card, and at last the banner, the timers and the delegate. A step either shows something and
 * waits for its callback or goes straight on to the next. Cards share one backdrop; views are made
 * on first use, and closeAllView drops them together. Callbacks hold the manager weakly, so a late
 * reply neither keeps it alive nor touches it once it is gone.
 */
#include "publisher-sdk/flow/QLUIManager.h"

#include "host/ui/Image.h"
#include "host/ui/Window.h"
#include "publisher-sdk/config/QLGameRole.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/facade/QuillanePort.h"
#include "publisher-sdk/flow/QLAccountCancelView.h"
#include "publisher-sdk/flow/QLAnswerReader.h"
#include "publisher-sdk/flow/QLAntiAddiction.h"
#include "publisher-sdk/flow/QLAuthView.h"
#include "publisher-sdk/flow/QLBandPhoneView.h"
#include "publisher-sdk/flow/QLLoginView.h"
#include "publisher-sdk/flow/QLSetPwdView.h"
#include "publisher-sdk/network/QLLogMgr.h"
#include "publisher-sdk/network/QLNetBusiness.h"
#include "publisher-sdk/user/QLLoginHistory.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/usercenter/QLUserCenterNavigationView.h"
#include "publisher-sdk/usercenter/QLUserCenterNet.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/widget/QLDialogAction.h"
#include "publisher-sdk/widget/QLDialogBox.h"
#include "publisher-sdk/widget/QLProgressHUDCategory.h"

namespace kite {
namespace sdk {

namespace {
// Hands out the slot itself by reference, so shareIns can fill and destroyInstance can empty the
// same pointer.
std::shared_ptr<QLUIManager>& storedInstance() {
    static std::shared_ptr<QLUIManager> instance;
    return instance;
}

const Value& member(const Value& answer, const char* key) { return QLAnswerReader::member(answer, key); }
}  // namespace

// The instance has to be owned by a shared_ptr: weak_from_this would otherwise give empty
// pointers, and the callbacks would silently do nothing.
std::shared_ptr<QLUIManager> QLUIManager::shareIns() {
    auto& instance = storedInstance();
    if (!instance) instance = std::make_shared<QLUIManager>();
    return instance;
}

// Reads the slot directly, so it does not create a manager just to destroy it. The timer and views
// are ended explicitly because another holder of the pointer may keep the old object alive after
// the reset.
void QLUIManager::destroyInstance() {
    if (auto& instance = storedInstance()) {
        instance->stopLoopMessageTimer();
        instance->closeAllView();
    }
    storedInstance().reset();
}

std::shared_ptr<QuillaneDelegate> QLUIManager::delegate() { return QuillanePort::instance()->getDelegate(); }

// The returned reference is to the member itself, which closeAllView resets. Copy the pointer if
// the view is needed beyond that.
const std::shared_ptr<QLTransluctView>& QLUIManager::backView() {
    if (!_backView) _backView = std::make_shared<QLTransluctView>();
    return _backView;
}

// The type is set only when the card is made; a card that already exists comes back as it stands.
const std::shared_ptr<QLLoginView>& QLUIManager::loginView() {
    if (!_loginView) {
        _loginView = QLLoginView::create();
        _loginView->setType(0);
    }
    return _loginView;
}

const std::shared_ptr<QLAccountCancelView>& QLUIManager::cancelAccountView() {
    if (!_cancelAccountView) {
        _cancelAccountView = QLAccountCancelView::create();
        _cancelAccountView->setIsFromUserCenter(false);
    }
    return _cancelAccountView;
}

const std::shared_ptr<QLUserCenterNavigationView>& QLUIManager::userNavView() {
    if (!_userNavView) _userNavView = std::make_shared<QLUserCenterNavigationView>();
    return _userNavView;
}

// Cards already on the backdrop stay there; the new one is added to them.
void QLUIManager::showOnBackView(const std::shared_ptr<host::View>& card) {
    showBackView();
    backView()->addSubview(card);
}

// Asks ahead of time whether the carrier login can be used. The result only sets _isTakeNum, which
// showLoginView reads later; until the reply comes, the earlier value stands.
void QLUIManager::yidongTakeNum() {
    if (!_operations) {
        _isTakeNum = false;
        return;
    }
    std::weak_ptr<QLUIManager> weak = weak_from_this();
    _operations->vm_preTakeNum([weak](bool succeeded) {
        if (auto self = weak.lock()) self->_isTakeNum = succeeded;
    });
}

// Tries the stored token first. A missing token, a rejected one and a failed request all end at
// showLoginView.
void QLUIManager::login() {
    const std::string token = QLUserInfo::instance().getToken().value_or("");
    if (token.empty() || !_operations) {
        showLoginView();
        return;
    }
    std::weak_ptr<QLUIManager> weak = weak_from_this();
    _operations->VMLoginWithToken(
        token,
        [weak](const Value& answer) {
            auto self = weak.lock();
            if (!self) return;
            if (QLAnswerReader::isAccepted(answer)) {
                self->receiveLoginSuccessMsg(answer);
            } else {
                self->showLoginView();
            }
        },
        [weak](const host::UrlError*) {
            if (auto self = weak.lock()) self->showLoginView();
        });
}

void QLUIManager::showLoginView() {
    if (_isTakeNum) {
        showOneKeyLoginView();
    } else {
        showOtherLoginView();
    }
}

void QLUIManager::showOneKeyLoginView() {
    // While a carrier request is pending, a second call returns here, before it touches the views
    // or sends another request.
    if (_isOperating) return;
    // The backdrop is only taken off the screen and kept for reuse, while the login card is
    // dropped, so the next loginView call builds a new one.
    if (_backView && _backView->getSuperview()) _backView->removeFromSuperview();
    if (_loginView) {
        if (_loginView->getSuperview()) _loginView->removeFromSuperview();
        _loginView.reset();
    }
    if (!_operations) {
        showOtherLoginView();
        return;
    }
    // Set before the request because both callbacks clear it. Set afterwards, it would stay true
    // if a callback ran within the call, and later attempts would be refused.
    _isOperating = true;
    std::weak_ptr<QLUIManager> weak = weak_from_this();
    _operations->vm_sendPhoneTokenToService(
        [weak](const Value& answer) {
            auto self = weak.lock();
            if (!self) return;
            if (QLAnswerReader::isAccepted(answer)) {
                self->receiveLoginSuccessMsg(answer);
                // The number is remembered only after an accepted login, and only if the answer
                // carries one.
                const Value& phone = member(answer, "phoneNumber");
                if (!phone.isNull()) {
                    QLLoginHistory::saveAccountInfo(QLLoginInfo{QLLoginHistory::kSmsHistory, phone.toString(), ""});
                }
            }
            self->_isOperating = false;
        },
        [weak](const host::UrlError*) {
            auto self = weak.lock();
            if (!self) return;
            self->_isOperating = false;
            self->showOtherLoginView();
        });
}

void QLUIManager::showOtherLoginView() {
    QLLogMgr::logEvent("wren_view_login");
    // Read before closeAllView, which clears the flag. If the player came from the carrier page,
    // this stays true and the card shows its back button; read later, it would be false and the
    // button would be hidden.
    const bool cameFromCarrierPage = _isClickOtherLoginBtn;
    _isOperating = false;
    closeAllView();
    showBackView();
    // closeAllView has dropped the old card, so this makes a new one.
    const auto& card = loginView();
    card->getBackBtn().setHidden(!cameFromCarrierPage);
    backView()->addSubview(card);
}

void QLUIManager::receiveLoginSuccessMsg(const Value& answer) {
    // A status of 10 stops the chain at the dialog; another value goes straight on to the
    // real-name check.
    if (member(answer, "user_status").toInt() == kCancellationStatus) {
        showWithdrawalDialog(answer);
        return;
    }
    checkUserCardAuthInfo(answer);
}

void QLUIManager::showWithdrawalDialog(const Value& answer) {
    auto dialog = QLDialogBox::initWithTitle(
        QLLanguage::text("取消账号注销"),
        QLLanguage::text("该账号处于注销期,如果您此时登录游戏将为您撤销注销账号申请"), 1,
        host::Image::named("QuillaneSor.bundle/QLYellowWarn"));
    std::weak_ptr<QLUIManager> weak = weak_from_this();
    // The answer is captured by value because the button is pressed after the caller's reference
    // may have ended.
    auto confirm = QLDialogAction::initWithTitle(QLLanguage::text("确认登录"), [weak, answer](QLDialogBox&) {
        auto self = weak.lock();
        if (!self || !self->_operations) return;
        // Passing false withdraws the pending deletion. The login continues only once the server
        // accepts that, and with the original login answer, not the reply to the withdrawal.
        self->_operations->VMapplyDeleteAccountWithIsDelete(
            false,
            [weak, answer](const Value& withdrawal) {
                auto self = weak.lock();
                if (self && QLAnswerReader::isAccepted(withdrawal)) self->checkUserCardAuthInfo(answer);
            },
            [](const host::UrlError*) {});
    });
    auto exit = QLDialogAction::initWithTitle(QLLanguage::text("退出"), [weak](QLDialogBox&) {
        if (auto self = weak.lock()) self->logoutGame();
    });
    exit->btnColor = host::Color::lightGray();
    dialog->addAction({confirm, exit});
    dialog->show();
}

// The real-name card appears only when idCardAuth is 0 and enableIdCardAuth is 1. With 0 and 0, or
// 1 and 1, the login moves on to the phone check at once.
void QLUIManager::checkUserCardAuthInfo(const Value& answer) {
    QLUserInfo& user = QLUserInfo::instance();
    if (user.idCardAuth != 0 || user.enableIdCardAuth != 1) {
        checkBandPhoneInfo(answer);
        return;
    }
    auto card = std::make_shared<QLAuthView>();
    card->setIsForced(user.forceIdCardAuth == 1);
    std::weak_ptr<QLUIManager> weak = weak_from_this();
    card->setCb([weak, answer] {
        if (auto self = weak.lock()) self->checkBandPhoneInfo(answer);
    });
    QLLogMgr::logEvent("wren_view_real_name");
    QLGameRole role;
    role.opType = QLAuthView::kShownOpType;
    // Both callbacks are empty, so the outcome of the report has no effect on the card or the
    // login.
    QLNetBusiness::uploadGameRoleInfo(role, user.gameRoleReportID, [](const Value&) {}, [](const host::UrlError*) {});
    showOnBackView(card);
}

// Asks for a phone number only if none is bound and the prompt is still wanted; otherwise the
// login finishes here.
void QLUIManager::checkBandPhoneInfo(const Value& answer) {
    QLUserInfo& user = QLUserInfo::instance();
    if (!user.getPhoneNumber().empty() || !user.getShowBandPhone()) {
        loginSuccessAndSendToSdkInterface(answer);
        return;
    }
    auto card = QLBandPhoneView::create(user.getAccountType() == QLUserInfo::kGuestAccount ? 1 : 0);
    showOnBackView(card);
    std::weak_ptr<QLUIManager> weak = weak_from_this();
    card->setCb([weak, answer] {
        QLLogMgr::logEvent("wren_view_bind_close");
        // Turns the prompt off, so a later pass through this check skips the card while the
        // setting stays false. The login then completes whether or not a number was bound.
        QLUserInfo::instance().setShowBandPhone(false);
        if (auto self = weak.lock()) self->loginSuccessAndSendToSdkInterface(answer);
    });
    QLLogMgr::logEvent("wren_view_bind_phone");
}

// The last step of every login. It clears the cards first, then shows the banner, sets the timers
// and tells the delegate at the end, when the manager's own state is complete.
void QLUIManager::loginSuccessAndSendToSdkInterface(const Value& answer) {
    closeAllView();
    QLUserInfo& user = QLUserInfo::instance();
    const std::string phone = user.getPhoneNumber();
    const Value& id = member(answer, "id");
    // The greeting names the phone number, else the id, else nobody. With no phone and id 42 the
    // banner text starts with "42,".
    const std::string who = !phone.empty() ? phone : (id.isNull() ? std::string() : id.toString());
    auto banner = std::make_shared<QLBannerView>();
    banner->setInfo(who + "," + QLLanguage::text("欢迎您回来"));
    banner->setBdDelegate(weak_from_this());
    banner->show();
    _lastBanner = banner;
    if (user.enableOnlineLimit == 1) {
        QLAntiAddiction::shareIns().startReportTimer();
    } else {
        // Stops reporting that an earlier login may have started, if this account has no online
        // limit.
        QLAntiAddiction::shareIns().stopReportTimer();
    }
    startLoopMessageTimer();
    if (auto listener = delegate()) {
        // The delegate is called even when the answer is not a map; it then gets an empty result.
        const ValueMap result = answer.getType() == Value::Type::MAP ? answer.getMap() : ValueMap();
        listener->QuillaneLoginWithResult(result, QLSdkConfig::instance().appID);
    }
}

// The delegate is told last, so if it starts a new login from within the callback, nothing here
// runs afterwards to undo it.
void QLUIManager::logoutGame() {
    closeAllView();
    if (_operations) _operations->VMLogOut();
    stopLoopMessageTimer();
    QLAntiAddiction::shareIns().stopReportTimer();
    if (auto listener = delegate()) listener->QuillaneLoginOutWithResult(true);
}

// Logs out and goes back to the login views without telling the delegate. The message timer is
// left to startLoopMessageTimer, which replaces it when the next login completes.
void QLUIManager::reLogin() {
    closeAllView();
    if (_operations) _operations->VMLogOut();
    QLAntiAddiction::shareIns().stopReportTimer();
    showLoginView();
}

void QLUIManager::showSetPasswordView() {
    const bool change = QLUserInfo::instance().hasPwd == 1;
    showOnBackView(std::make_shared<QLSetPwdView>(change ? QLSetPwdView::kChangePassword : QLSetPwdView::kFirstPassword));
}

void QLUIManager::showBandPhoneView() {
    if (!QLUserInfo::instance().getPhoneNumber().empty()) {
        QLProgressHUDCategory::showMessage(QLLanguage::text("您已绑定手机号"));
        return;
    }
    auto card = QLBandPhoneView::create(QLUserInfo::instance().getAccountType() == QLUserInfo::kGuestAccount ? 1 : 0);
    showOnBackView(card);
    std::weak_ptr<QLUIManager> weak = weak_from_this();
    // Unlike the card in the login chain, this one leaves the prompt setting alone and does not
    // finish a login when it closes.
    card->setCb([weak] {
        QLLogMgr::logEvent("wren_view_bind_close");
        // The backdrop leaves with the card.
        if (auto self = weak.lock()) self->closeAllView();
    });
    QLLogMgr::logEvent("wren_view_bind_phone");
}

void QLUIManager::showCancelAccountView() { showOnBackView(cancelAccountView()); }

void QLUIManager::showUserCenterInfoView(bool feedback) {
    userNavView()->show();
    if (feedback) userNavView()->jumpToFeedbackView();
}

void QLUIManager::showBackView() {
    host::Window* window = host::Window::getKeyWindow();
    // Without a key window the backdrop is still created, but not attached; the next call tries
    // again.
    if (!backView()->getSuperview() && window) window->addSubview(backView());
}

// Views are detached before their pointers are dropped, since afterwards the manager could no
// longer reach them. The login and cancellation cards leave with the backdrop; the user centre
// sits outside it and is removed separately.
void QLUIManager::closeAllView() {
    if (_backView && _backView->getSuperview()) _backView->removeFromSuperview();
    _backView.reset();
    _loginView.reset();
    _cancelAccountView.reset();
    _isClickOtherLoginBtn = false;
    if (_userNavView && _userNavView->getSuperview()) _userNavView->removeFromSuperview();
    _userNavView.reset();
}

void QLUIManager::updateRotStatus() {
    std::weak_ptr<QLUIManager> weak = weak_from_this();
    QLUserCenterNet::getCenterInfo(
        [weak](const Value& answer) {
            // An answer with no code, or a code other than 0, changes nothing: neither the
            // delegate nor the user centre hears of it.
            if (member(answer, "code").isNull() || member(answer, "code").toInt() != 0) return;
            const Value& unread = member(member(member(answer, "data"), "feedback"), "has_unread");
            const bool hasUnread = !unread.isNull() && unread.toInt() == 1;
            if (auto listener = delegate()) listener->QlFeedbackMessageStatus(hasUnread);
            // Creates the user centre if there is none, without showing it, so that view already
            // has the status when it is opened.
            if (auto self = weak.lock()) self->userNavView()->recivedMsgStatus(hasUnread);
        },
        [](const host::UrlError*) {});
}

void QLUIManager::startLoopMessageTimer() {
    // A second completed login without a logout would otherwise leave the earlier timer
    // checking too: one check per period, never two.
    stopLoopMessageTimer();
    std::weak_ptr<QLUIManager> weak = weak_from_this();
    _msgTimer = host::HostTimers::getMain().schedule(
        kMessageCheckSeconds,
        [weak] {
            if (auto self = weak.lock()) self->updateRotStatus();
        },
        kMessageCheckSeconds);
    // Checks at once instead of waiting for the first period: with 300 seconds, the checks fall at
    // about 0, 300 and 600.
    updateRotStatus();
}

// An id of 0 means that no timer runs, so repeated calls are harmless, and isMessageTimerRunning
// relies on the same rule.
void QLUIManager::stopLoopMessageTimer() {
    if (_msgTimer == 0) return;
    host::HostTimers::getMain().cancel(_msgTimer);
    _msgTimer = 0;
}

void QLUIManager::QLBannerViewButtonClicked() { logoutGame(); }

}  // namespace sdk
}  // namespace kite
