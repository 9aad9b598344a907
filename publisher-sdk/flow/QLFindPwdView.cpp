/*
 * Puts phone, code and new password fields on the shared card and sends the password change. The
 * code button asks for an SMS code after a check of the phone number, and its wait carries over to
 * a card opened later. The confirm button sends the three texts; an accepted answer removes the
 * card, while a refusal or a network error leaves it open for another try.
 */
#include "publisher-sdk/flow/QLFindPwdView.h"

#include "host/ui/Image.h"
#include "publisher-sdk/flow/QLAnswerReader.h"
#include "publisher-sdk/network/QLLogMgr.h"
#include "publisher-sdk/purchase/QLViewUserVM.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/UIViewCategory.h"
#include "publisher-sdk/widget/QLProgressHUDCategory.h"

namespace kite {
namespace sdk {

std::shared_ptr<QLFindPwdView> QLFindPwdView::create() {
    auto view = std::make_shared<QLFindPwdView>();
    // The delegate is set here because shared ownership of the view does not exist yet inside the
    // constructor. Cards must therefore come from create(), or the code button has no delegate.
    view->_codeBtn->setQlDelegate(view);
    return view;
}

QLFindPwdView::QLFindPwdView() { loadMainView(); }

void QLFindPwdView::loadMainView() {
    host::View& card = getContentView();
    getBackBtn().setHidden(false);
    getTitleLab().setText(QLLanguage::text("忘记密码"));
    getTitleLab().setTextAlignment(host::TextAlignment::Center);
    const double top = UIViewCategory::baseBottom(getTitleLab()) + 9;
    const char* placeholders[] = {"请输入手机号", "请输入验证码", "请输入密码"};
    std::shared_ptr<host::TextField>* slots[] = {&_accountTF, &_codeTF, &_pwdTF};
    // Placeholders and slots are paired by index, so their order must match. With top at 54 the
    // fields start at 54, 110 and 166, each 40 high with 16 between them.
    for (int index = 0; index < 3; ++index) {
        *slots[index] = addCardField(top + index * 56, QLLanguage::text(placeholders[index]), true);
    }
    _pwdTF->setSecureTextEntry(true);
    _codeBtn = attachCodeButton(*_codeTF, 80);
    UIViewCategory::cornerTyper(*_codeBtn, UIViewCategory::kAllCorners, 3.0);
    // If the card was closed during the wait, the button goes on with the seconds left.
    resumeCountDown(*_codeBtn, kCodeDateKey);
    auto ok = makePrimaryButton(
        host::Rect{{kFieldX, UIViewCategory::baseBottom(*_pwdTF) + 16}, {kFieldWidth, kFieldHeight}},
        QLLanguage::text("确定"), 3);
    ok->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { modifyAction(); });
    card.addSubview(ok);
    addEyeButton();
}

void QLFindPwdView::addEyeButton() {
    // The box is 10 wider than the eye, which keeps the eye off the field's right border.
    auto box = std::make_shared<host::View>(host::Rect{{0, 0}, {40, 30}});
    auto eye = host::Button::buttonWithType(host::Button::Type::Custom);
    eye->setFrame(host::Rect{{0, 0}, {30, 30}});
    eye->setImage(host::Image::named("QuillaneSor.bundle/QLEyeClose"), host::Control::kStateNormal);
    eye->setImage(host::Image::named("QuillaneSor.bundle/QLEyeOpen"), host::Control::kStateSelected);
    eye->addTarget(host::Control::Event::TouchUpInside,
                   [this](host::Control& control) { eyeBtnAction(static_cast<host::Button&>(control)); });
    box->addSubview(eye);
    _pwdTF->setRightView(box, host::TextField::ViewMode::Always);
}

bool QLFindPwdView::QLCodeButtonClickAcition() {
    QLLogMgr::logEvent("wren_btn_pwd_code");
    const std::string phone = _accountTF->getText();
    // A malformed number sends no request and stores no date, so the user can correct it and tap
    // again at once.
    if (!QLStringUtils::isRegularPhoneNO(phone)) {
        QLProgressHUDCategory::showMessage(QLLanguage::text("手机号码格式不正确"));
        return false;
    }
    // The handlers capture nothing of the card, so it may be closed before the answer arrives.
    QLViewUserVM::VMGetCaptchaByPhoneNum(
        phone, kRecoveryCaptchaAction,
        [](const Value& answer) {
            QLLogMgr::logEvent(QLAnswerReader::isAccepted(answer) ? "wren_pwd_code_suc" : "wren_pwd_code_fail");
        },
        [](const host::UrlError*) { QLLogMgr::logEvent("wren_pwd_code_fail"); });
    // Stored without waiting for the answer, so the 60 seconds run from the tap.
    rememberCountDown(kCodeDateKey);
    return true;
}

void QLFindPwdView::modifyAction() {
    // Blocks a second tap while a request is running. Both failure paths clear the flag; success
    // leaves it set, as the card goes away.
    if (_isOperating) return;
    _isOperating = true;
    QLLogMgr::logEvent("wren_btn_pwd_confirm");
    // The handlers hold the view, so it is still valid when the answer comes, even if the user has
    // closed the card.
    auto self = std::static_pointer_cast<QLFindPwdView>(shared_from_this());
    QLViewUserVM::VMModifyPasswordWithPhone(
        _pwdTF->getText(), _accountTF->getText(), _codeTF->getText(),
        [self](const Value& answer) {
            if (QLAnswerReader::isAccepted(answer)) {
                QLLogMgr::logEvent("wren_pwd_confirm_suc");
                self->removeFromSuperview();
                return;
            }
            QLLogMgr::logEvent("wren_pwd_confirm_fail");
            self->_isOperating = false;
        },
        [self](const host::UrlError*) {
            QLLogMgr::logEvent("wren_pwd_confirm_fail");
            self->_isOperating = false;
        });
}

void QLFindPwdView::eyeBtnAction(host::Button& button) {
    // Selected means the open eye and readable text; the secure mode is derived from the new
    // state, so the two stay in step.
    button.setSelected(!button.isSelected());
    _pwdTF->setSecureTextEntry(!button.isSelected());
}

void QLFindPwdView::backAction() {
    // The base method may release the last owner, and _codeBtn is still needed after it to stop
    // the timer.
    auto keepAlive = shared_from_this();
    QLBaseView::backAction();
    _codeBtn->timerInvalidate();
}

}  // namespace sdk
}  // namespace kite
