/*
 * Builds the login card in its constructor and drives two forms that occupy the same frames and
 * are told apart by _type. A tab tap goes through switchLoginWay to setType, which shows one form
 * and hides the other; create() does not call setType, so the caller picks the mode afterwards. A
 * login tap checks the agreement, raises _isOperating and hands the texts to QLLoginOperations;
 * the answer lowers the flag and, if accepted, goes on to QLUIManager. The code button's deadline
 * is kept in UserDefaults, so a card opened later resumes the countdown.
 */
#include "publisher-sdk/flow/QLLoginView.h"

#include <cmath>

#include "host/device/SystemClock.h"
#include "host/device/UserDefaults.h"
#include "host/ui/Image.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/flow/QLAnswerReader.h"
#include "publisher-sdk/flow/QLFindPwdView.h"
#include "publisher-sdk/flow/QLUIManager.h"
#include "publisher-sdk/network/QLLogMgr.h"
#include "publisher-sdk/user/QLLoginHistory.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/UIViewCategory.h"
#include "publisher-sdk/widget/QLDialogAction.h"
#include "publisher-sdk/widget/QLDialogBox.h"
#include "publisher-sdk/widget/QLProgressHUDCategory.h"

namespace kite {
namespace sdk {

namespace {
constexpr double kWidth = QLBaseView::kCardWidth;
constexpr double kTabWidth = 75.0;
constexpr double kFieldX = 22.0;
constexpr double kFieldHeight = 40.0;
// Added to the clock time when a code is asked for; the sum is stored as the deadline of the
// countdown.
constexpr double kCodeCountSeconds = 60.0;

// The first "%@" of a text of the strings table, filled.
std::string fillPlaceholder(std::string text, const std::string& value) {
    // A text without the placeholder comes back unchanged.
    const size_t at = text.find("%@");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

host::Color accent() { return host::Color::fromRgb(208, 43, 44); }

// Both link buttons get this same frame at the foot of the card, so setType has to hide one
// whenever it shows the other.
std::shared_ptr<host::Button> linkButton(const std::string& title, const std::function<void()>& action) {
    auto button = host::Button::buttonWithType(host::Button::Type::Custom);
    button->setFrame(host::Rect{{(kWidth - 90) / 2, QLBaseView::kCardHeight - 40}, {90, 40}});
    button->setTitle(QLLanguage::text(title));
    button->setTitleColor(host::Color::black());
    button->getTitleLabel().setFont(host::Font::systemFont(12.0));
    button->addTarget(host::Control::Event::TouchUpInside, [action](host::Control&) { action(); });
    return button;
}
}  // namespace

std::shared_ptr<QLLoginView> QLLoginView::create() {
    auto view = std::make_shared<QLLoginView>();
    // shared_from_this() needs a shared_ptr that already owns the card, which is not the case
    // inside the constructor. The delegate is therefore set here, after make_shared.
    view->_codeBtn->setQlDelegate(std::static_pointer_cast<QLLoginView>(view->shared_from_this()));
    return view;
}

QLLoginView::QLLoginView() { loadMainView(); }

// The order matters: addCodeButton hangs its box on _smsCodeTF from addFields, and addButtons
// measures the frame of _apv from addAgreementBox. All of it runs inside the constructor, so none
// of these steps may call shared_from_this().
void QLLoginView::loadMainView() {
    addTabs();
    addFields();
    addCodeButton();
    addAgreementBox();
    addButtons();
    // The two composite views were added before the password field, the agreement box and the
    // buttons, so they are raised above these again.
    getContentView().bringSubviewToFront(_userCV.get());
    getContentView().bringSubviewToFront(_smsCV.get());
    initTextFieldContent();
}

void QLLoginView::addTabs() {
    const char* titles[] = {"账户", "验证码"};
    for (int index = 0; index < 2; ++index) {
        auto tab = host::Button::buttonWithType(host::Button::Type::Custom);
        // The pair is 150 wide and centred; the second tab starts 75 to the right of the first.
        tab->setFrame(host::Rect{{(kWidth - 2 * kTabWidth) / 2 + index * kTabWidth, 5}, {kTabWidth, 40}});
        tab->setTitle(QLLanguage::text(titles[index]), host::Control::kStateNormal);
        tab->setTitle(QLLanguage::text(titles[index]), host::Control::kStateSelected);
        tab->setTitleColor(host::Color::black(), host::Control::kStateNormal);
        tab->setTitleColor(accent(), host::Control::kStateSelected);
        tab->getTitleLabel().setFont(host::Font::boldSystemFont(16.0));
        // Index 0 gives 100 and index 1 gives 101, which is kSmsTabTag; the order of the titles
        // must keep matching the two tags.
        tab->setTag(kAccountTabTag + index);
        tab->addTarget(host::Control::Event::TouchUpInside,
                       [this](host::Control& control) { switchLoginWay(static_cast<host::Button&>(control)); });
        getContentView().addSubview(tab);
        (index == 0 ? _accountBtn : _smsBtn) = tab;
    }
}

// Tells the base view which field is being edited, and clears it with null when editing ends. The
// handler keeps a plain pointer, so the field has to live as long as its own handlers, as the
// fields held by this card do.
void QLLoginView::watchEditing(host::TextField& field) {
    host::TextField* editing = &field;
    field.addTarget(host::Control::Event::EditingDidBegin, [this, editing](host::Control&) { setTempTF(editing); });
    field.addTarget(host::Control::Event::EditingDidEnd, [this](host::Control&) { setTempTF(nullptr); });
}

void QLLoginView::addFields() {
    // Both forms use these two rows. The upper one ends at 55 + 40 = 95, which leaves a gap of 16
    // before the lower one at 111.
    const host::Rect upper{{kFieldX, 55}, {kWidth - 44, kFieldHeight}};
    const host::Rect lower{{kFieldX, 111}, {kWidth - 44, kFieldHeight}};
    auto composite = [this](const host::Rect& frame, const std::string& placeholder) {
        auto view = std::make_shared<QLCompositeView>(frame);
        // This field is never added to the card: it is made for its colours, font and placeholder,
        // which are copied to the field the composite view already owns.
        auto look = QLBaseView::makeField(view->getTf().getFrame(), QLLanguage::text(placeholder));
        host::TextField& field = view->getTf();
        field.setBackgroundColor(look->getBackgroundColor());
        UIViewCategory::borderForColor(field, host::Color{245.0 / 255, 245.0 / 255, 245.0 / 255, 1.0}, 1.0, 0);
        UIViewCategory::cornerTyper(field, UIViewCategory::kAllCorners, 3.0);
        field.setFont(look->getFont());
        field.setPlaceholder(look->getPlaceholder());
        field.setPlaceholderColor(look->getPlaceholderColor());
        field.setLeftView(std::make_shared<host::View>(host::Rect{{0, 0}, {12, 12}}), host::TextField::ViewMode::Always);
        view->setViewDelegate(this);
        watchEditing(field);
        getContentView().addSubview(view);
        return view;
    };
    _userCV = composite(upper, "请输入手机号\\账户");
    _userPwdTF = QLBaseView::makeField(lower, QLLanguage::text("请输入密码"));
    // Matches the eye button's initial unselected state; eyeBtnAction keeps the two opposed from
    // here on.
    _userPwdTF->setSecureTextEntry(true);
    auto eyeBox = std::make_shared<host::View>(host::Rect{{0, 0}, {40, 40}});
    auto eye = host::Button::buttonWithType(host::Button::Type::Custom);
    eye->setFrame(host::Rect{{0, 0}, {40, 40}});
    eye->setImage(host::Image::named("QuillaneSor.bundle/QLEyeClose"), host::Control::kStateNormal);
    eye->setImage(host::Image::named("QuillaneSor.bundle/QLEyeOpen"), host::Control::kStateSelected);
    eye->setTag(kEyeButtonTag);
    eye->addTarget(host::Control::Event::TouchUpInside,
                   [this](host::Control& control) { eyeBtnAction(static_cast<host::Button&>(control)); });
    eyeBox->addSubview(eye);
    _userPwdTF->setRightView(eyeBox, host::TextField::ViewMode::Always);
    watchEditing(*_userPwdTF);
    getContentView().addSubview(_userPwdTF);

    _smsCV = composite(upper, "请输入手机号");
    _smsCodeTF = QLBaseView::makeField(lower, QLLanguage::text("请输入验证码"));
    watchEditing(*_smsCodeTF);
    getContentView().addSubview(_smsCodeTF);
}

void QLLoginView::addCodeButton() {
    auto box = std::make_shared<host::View>(host::Rect{{0, 0}, {90, 40}});
    auto separator = std::make_shared<host::View>(host::Rect{{0, 12}, {1, 16}});
    separator->setBackgroundColor(host::Color{245.0 / 255, 245.0 / 255, 245.0 / 255, 1.0});
    box->addSubview(separator);
    _codeBtn = QLCodeButton::buttonWithType(0);
    _codeBtn->setFrame(host::Rect{{0, 0}, {90, 40}});
    _codeBtn->setBtnTitle(QLLanguage::text("验证码"));
    _codeBtn->setNormalTitleColor(accent());
    _codeBtn->setCountTitleColor(accent());
    _codeBtn->setNormalBackColor(host::Color::clear());
    _codeBtn->setCountBackColor(host::Color::clear());
    _codeBtn->setTitleFont(host::Font::systemFont(13.0));
    box->addSubview(_codeBtn);
    // The button sits inside the code field as its right view, so it is hidden and shown together
    // with that field.
    _smsCodeTF->setRightView(box, host::TextField::ViewMode::Always);
    // Picks up a countdown begun on an earlier card. A missing value or one that is not a number
    // leaves the button ready for a tap.
    const Value stored = host::UserDefaults::getStandard().getValue(kLoginCodeKey);
    if (stored.getType() == Value::Type::DOUBLE || stored.getType() == Value::Type::INTEGER) {
        // Whole seconds, cut towards zero: a deadline of 1060.0 read at 1017.4 leaves 42.6 and
        // resumes at 42. With 0.6 left the result is 0 and no countdown starts.
        const int remaining = static_cast<int>(std::trunc(stored.toDouble() - host::SystemClock::now()));
        if (remaining > 0) _codeBtn->startDownCount(remaining);
    }
}

void QLLoginView::addAgreementBox() {
    const QLSdkConfig& config = QLSdkConfig::instance();
    // Names and addresses are paired by position, so both lists must keep the same order. Each
    // name must also occur word for word in the sentence, in every language, or it gets no link.
    _apv = std::make_shared<QLProtocolView>(
        host::Rect{{0, 156}, {kWidth, 40}}, QLLanguage::text("我已阅读并同意用户协议和隐私要求"), host::Color::black(),
        std::vector<std::string>{QLLanguage::text("用户协议"), QLLanguage::text("隐私要求")},
        std::vector<std::string>{config.getUserPolicy(), config.getPrivacyPolicy()}, accent(),
        host::Font::systemFont(11.0), host::Rect{{0, 0}, {40, 40}});
    // The agreement pages are opened at the size of this whole view, not of the agreement box.
    _apv->setPageSize(getFrame().size);
    _apv->setNormalChoiceImage(host::Image::named("QuillaneSor.bundle/QLChoice_nor"));
    _apv->setSelectedChoiceImage(host::Image::named("QuillaneSor.bundle/QLChoice_sel"));
    getContentView().addSubview(_apv);
}

void QLLoginView::addButtons() {
    // Read from the real frame because the box grows when its sentence needs more height. At the
    // planned height of 40 the button starts at 156 + 40 + 5 = 201; at a height of 52 it would
    // start at 213.
    const double top = _apv->getFrame().origin.y + _apv->getFrame().size.height + 5;
    _loginBtn = QLBaseView::makePrimaryButton(host::Rect{{kFieldX, top}, {kWidth - 44, 40}}, QLLanguage::text("登录"), 3);
    _loginBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { loginAction(); });
    getContentView().addSubview(_loginBtn);
    _forgotBtn = linkButton("忘记密码?", [this] {
        QLLogMgr::logEvent("wren_btn_pwd");
        // The card goes into the same parent, on top of this one, which stays in place beneath.
        // Without a parent the tap is logged and nothing opens.
        if (host::View* parent = getSuperview()) parent->addSubview(QLFindPwdView::create());
    });
    getContentView().addSubview(_forgotBtn);
    _quickLoginBtn = linkButton("快速游戏", [this] { quickLoginAction(); });
    getContentView().addSubview(_quickLoginBtn);
}

// The one place that sets which form is visible. 0 selects the SMS form and any other value the
// account form. It also reloads the history list of the form shown, so calling it with the current
// type serves as a refresh; sendLogin relies on that.
void QLLoginView::setType(int64_t type) {
    _type = type;
    const bool sms = type == 0;
    _smsBtn->setSelected(sms);
    _accountBtn->setSelected(!sms);
    _forgotBtn->setHidden(sms);
    _quickLoginBtn->setHidden(!sms);
    _smsCV->setHidden(!sms);
    _smsCodeTF->setHidden(!sms);
    _userCV->setHidden(sms);
    _userPwdTF->setHidden(sms);
    if (sms) {
        _smsCV->setHistoryArr(QLLoginHistory::getLocalAccount(QLLoginHistory::kSmsHistory));
    } else {
        _userCV->setHistoryArr(QLLoginHistory::getLocalAccount(QLLoginHistory::kAccountHistory));
    }
}

void QLLoginView::switchLoginWay(host::Button& tab) {
    if (tab.isSelected()) return;
    // The tab is recognised by identity, so a button other than the SMS tab selects the account
    // form.
    setType(&tab == _smsBtn.get() ? 0 : 1);
}

// Fills each form from the first entry of its own history; an empty history leaves that form's
// fields untouched.
void QLLoginView::initTextFieldContent() {
    const auto sms = QLLoginHistory::getLocalAccount(QLLoginHistory::kSmsHistory);
    if (!sms.empty()) _smsCV->getTf().setText(sms.front());
    const auto accounts = QLLoginHistory::getLocalAccount(QLLoginHistory::kAccountHistory);
    if (!accounts.empty()) {
        _userCV->getTf().setText(accounts.front());
        _userPwdTF->setText("");
    }
}

// Returning false means that no request went out and no deadline was stored. Returning true comes
// after both steps, without waiting for the answer, which is merely logged.
bool QLLoginView::QLCodeButtonClickAcition() {
    const std::string phone = _smsCV->getTf().getText();
    if (!QLStringUtils::isRegularPhoneNO(phone)) {
        QLProgressHUDCategory::showMessage(QLLanguage::text("手机号输入错误,请您确认后重新输入"));
        return false;
    }
    QLLogMgr::logEvent("wren_btn_login_code");
    if (QLLoginOperations* operations = QLUIManager::shareIns()->getOperations()) {
        operations->VMGetCaptchaByPhoneNum(
            phone, kLoginCaptchaAction,
            [](const Value& answer) {
                QLLogMgr::logEvent(QLAnswerReader::isAccepted(answer) ? "wren_login_code_suc" : "wren_login_code_fail");
            },
            [](const host::UrlError*) { QLLogMgr::logEvent("wren_login_code_fail"); });
    }
    // The deadline is an absolute time, so it also holds while no card is open: a tap at 1000
    // stores 1060, which addCodeButton of the next card compares with the clock.
    host::UserDefaults::getStandard().setValue(kLoginCodeKey, Value(host::SystemClock::now() + kCodeCountSeconds));
    return true;
}

// Shows the reminder itself when the box is unticked, so callers just return.
bool QLLoginView::agreementTicked() const {
    if (_apv->isArgreed()) return true;
    QLProgressHUDCategory::showMessage(QLLanguage::text("请先阅读并勾选《用户协议》和《隐私协议》"));
    return false;
}

void QLLoginView::loginAction() {
    // The agreement is checked first, so an unticked box brings up the reminder even while a
    // request is running. A second tap during a request is dropped in silence.
    if (!agreementTicked() || _isOperating) return;
    endEditing(true);
    // Every way out of sendLogin has to lower this flag again, or both login buttons stay dead for
    // the life of the card.
    _isOperating = true;
    if (_type == 0) {
        // The SMS form goes out as login type 1 with phone login type 3, the account form as 2
        // with 0; the last argument names the history in which an accepted login is stored.
        sendLogin(_smsCV->getTf().getText(), "", _smsCodeTF->getText(), 1, 3, QLLoginHistory::kSmsHistory);
    } else {
        sendLogin(_userCV->getTf().getText(), _userPwdTF->getText(), "", 2, 0, QLLoginHistory::kAccountHistory);
    }
}

void QLLoginView::sendLogin(const std::string& account, const std::string& password, const std::string& code,
                            int32_t loginType, int32_t phoneLoginType, const std::string& historyType) {
    QLLogMgr::logEvent("wren_btn_login");
    // Copied into the success block, so the history receives the texts that were sent even if the
    // player edits the fields before the answer comes.
    QLLoginInfo record{historyType, account, password};
    QLLoginOperations* operations = QLUIManager::shareIns()->getOperations();
    if (!operations) {
        _isOperating = false;
        return;
    }
    // The request may outlast the card; a weak reference lets the card go, and each block checks
    // that it still exists.
    std::weak_ptr<QLLoginView> weak = std::static_pointer_cast<QLLoginView>(shared_from_this());
    operations->VMLoginWithAcount(
        account, password, code, loginType, phoneLoginType,
        [weak, record](const Value& answer) {
            auto self = weak.lock();
            if (!self) return;
            self->_isOperating = false;
            // Refused answers arrive here too. The flag is already down by now, so the player can
            // try again.
            if (!QLAnswerReader::isAccepted(answer)) return;
            QLLoginHistory::saveAccountInfo(record);
            // Reloads the visible history list, which now holds the record just saved.
            self->setType(self->_type);
            QLUIManager::shareIns()->receiveLoginSuccessMsg(answer);
        },
        [weak](const host::UrlError*) {
            if (auto self = weak.lock()) self->_isOperating = false;
        });
}

// Guest login: type 3 without account, password or code, and nothing goes into a history. It
// shares _isOperating with loginAction, so the two cannot run at once.
void QLLoginView::quickLoginAction() {
    if (!agreementTicked() || _isOperating) return;
    QLLoginOperations* operations = QLUIManager::shareIns()->getOperations();
    // Checked before the flag is raised, so this return leaves the buttons usable.
    if (!operations) return;
    _isOperating = true;
    QLLogMgr::logEvent("wren_btn_guest");
    std::weak_ptr<QLLoginView> weak = std::static_pointer_cast<QLLoginView>(shared_from_this());
    operations->VMLoginWithAcount(
        "", "", "", 3, 0,
        [weak](const Value& answer) {
            auto self = weak.lock();
            // The card is needed for the flag alone; an accepted answer is passed on even when the
            // card has gone.
            if (self) self->_isOperating = false;
            if (QLAnswerReader::isAccepted(answer)) {
                QLLogMgr::logEvent("wren_guest_suc");
                QLUIManager::shareIns()->receiveLoginSuccessMsg(answer);
            } else {
                QLLogMgr::logEvent("wren_guest_fail");
            }
        },
        [weak](const host::UrlError*) {
            if (auto self = weak.lock()) self->_isOperating = false;
            QLLogMgr::logEvent("wren_guest_fail");
        });
}

void QLLoginView::eyeBtnAction(host::Button& button) {
    // Selected means the open eye and readable text, so secure entry is the opposite of the new
    // state.
    button.setSelected(!button.isSelected());
    _userPwdTF->setSecureTextEntry(!button.isSelected());
}

void QLLoginView::backAction() {
    // Holds the card until the method ends, because _codeBtn is still used after the base class
    // has closed the view.
    auto keepAlive = shared_from_this();
    QLBaseView::backAction();
    // Stops the button's timer but leaves the stored deadline, from which the next card resumes.
    _codeBtn->timerInvalidate();
    QLUIManager::shareIns()->showOneKeyLoginView();
}

// The view that sent the event decides which history is meant; the row then indexes that history
// as read afresh from storage.
void QLLoginView::QLCompositeViewWithCloseBtnClicked(QLCompositeView& view, const host::IndexPath& path) {
    const std::string type = &view == _smsCV.get() ? QLLoginHistory::kSmsHistory : QLLoginHistory::kAccountHistory;
    const auto entries = QLLoginHistory::getLocalAccount(type);
    // With two entries, rows 0 and 1 pass and row 2 is ignored.
    if (path.row < 0 || path.row >= static_cast<int>(entries.size())) return;
    // The name is copied, so the entry deleted is the one named in the dialog, even if the rows
    // shift before it is confirmed.
    const std::string account = entries[path.row];
    auto dialog = QLDialogBox::initWithTitle(QLLanguage::text("温馨提示"),
                                             fillPlaceholder(QLLanguage::text("确认删除%@账号记录?"), account),
                                             1, nullptr);
    auto cancel = QLDialogAction::initWithTitle(QLLanguage::text("取消"), [](QLDialogBox&) {});
    std::weak_ptr<QLLoginView> weak = std::static_pointer_cast<QLLoginView>(shared_from_this());
    auto confirm = QLDialogAction::initWithTitle(QLLanguage::text("确定"), [weak, type, account](QLDialogBox&) {
        // The record is deleted whether or not the card still exists; just the list refresh below
        // needs it.
        QLLoginHistory::deleteAccountInfo(QLLoginInfo{type, account, ""});
        auto self = weak.lock();
        if (!self) return;
        // Found again from the type, since the view reference passed to the method must not be
        // kept for this later call.
        QLCompositeView& owner = type == QLLoginHistory::kSmsHistory ? *self->_smsCV : *self->_userCV;
        owner.setHistoryArr(QLLoginHistory::getLocalAccount(type));
    });
    dialog->addAction({cancel, confirm});
    dialog->show();
}

}  // namespace sdk
}  // namespace kite
