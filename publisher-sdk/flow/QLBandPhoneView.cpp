/*
 * Binds a phone number to the account in two steps, an SMS code and then the binding itself. The
 * code button calls the card as its delegate to request the code, and the countdown is remembered
 * under kCodeDateKey so that a reopened card resumes it. bandAction sends the number, the code and
 * the stored password; an accepted answer goes to bound(), which reports the event, hands on and
 * tells the SDK's delegate. _isOperating holds off a second binding request, and _handedOn keeps a
 * close and a late answer from both running the completion block.
 */
#include "publisher-sdk/flow/QLBandPhoneView.h"

#include "publisher-sdk/config/QLGameRole.h"
#include "publisher-sdk/facade/QuillaneDelegate.h"
#include "publisher-sdk/facade/QuillanePort.h"
#include "publisher-sdk/flow/QLAnswerReader.h"
#include "publisher-sdk/network/QLLogMgr.h"
#include "publisher-sdk/network/QLNetBusiness.h"
#include "publisher-sdk/purchase/QLViewUserVM.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/UIViewCategory.h"
#include "publisher-sdk/widget/QLProgressHUDCategory.h"

namespace kite {
namespace sdk {

namespace {
constexpr const char* kGuestNotice =
    "您当前为游客登录,为保障您的数据安全,请您尽快绑定账户,以免因刷机等其他原因导致数据丢失!";
constexpr const char* kUnboundNotice =
    "您当前未绑定手机号,为保障您的数据安全,请您尽快绑定账户,以免因刷机等其他原因导致数据丢失!";
}  // namespace

// The code button needs a shared pointer to the card, which the constructor cannot give, so
// create() connects the two here after construction.
std::shared_ptr<QLBandPhoneView> QLBandPhoneView::withDelegate(std::shared_ptr<QLBandPhoneView> view) {
    view->_codeBtn->setQlDelegate(view);
    return view;
}

std::shared_ptr<QLBandPhoneView> QLBandPhoneView::create(int64_t kind) {
    return withDelegate(std::make_shared<QLBandPhoneView>(kind));
}

std::shared_ptr<QLBandPhoneView> QLBandPhoneView::create(int64_t kind, host::Point startPoint) {
    return withDelegate(std::make_shared<QLBandPhoneView>(kind, startPoint));
}

QLBandPhoneView::QLBandPhoneView(int64_t kind) { loadMainView(kind); }

QLBandPhoneView::QLBandPhoneView(int64_t kind, host::Point startPoint) : QLBaseView(startPoint) {
    loadMainView(kind);
}

void QLBandPhoneView::loadMainView(int64_t kind) {
    host::View& card = getContentView();
    getCloseBtn().setHidden(false);
    getTitleLab().setText(QLLanguage::text("绑定账号"));
    // Only kind 1 gets the guest text; every other value, 0 included, gets the one about a missing
    // number.
    auto notice = makeNotice(QLLanguage::text(kind == 1 ? kGuestNotice : kUnboundNotice),
                             UIViewCategory::baseBottom(getTitleLab()));
    card.addSubview(notice);
    const double top = UIViewCategory::baseBottom(*notice) + 16;
    const char* placeholders[] = {"请输入手机号", "请输入验证码"};
    for (int index = 0; index < 2; ++index) {
        (index == 0 ? _phoneTF : _codeTF) = addCardField(top + index * 56, QLLanguage::text(placeholders[index]), true);
    }
    // The button is attached to the code field, so the field must exist by now. The next call
    // picks up a countdown remembered by an earlier card.
    _codeBtn = attachCodeButton(*_codeTF, 80);
    resumeCountDown(*_codeBtn, kCodeDateKey);
    _okBtn = makePrimaryButton(
        host::Rect{{kFieldX, UIViewCategory::baseBottom(*_codeTF) + 26}, {kFieldWidth, kFieldHeight}},
        QLLanguage::text("确定"), 4);
    _okBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { bandAction(); });
    card.addSubview(_okBtn);
}

bool QLBandPhoneView::QLCodeButtonClickAcition() {
    QLLogMgr::logEvent("wren_btn_bind_code");
    const std::string phone = _phoneTF->getText();
    // A malformed number stops here, before a request is sent or a countdown remembered, so the
    // player can correct it and press again.
    if (!QLStringUtils::isRegularPhoneNO(phone)) {
        QLProgressHUDCategory::showMessage(QLLanguage::text("手机号码格式不正确"));
        return false;
    }
    // These callbacks only log and hold nothing of the card, so it may close before the answer.
    QLViewUserVM::VMGetCaptchaByPhoneNum(
        phone, kBindCaptchaAction,
        [](const Value& answer) {
            QLLogMgr::logEvent(QLAnswerReader::isAccepted(answer) ? "wren_bind_code_suc" : "wren_bind_code_fail");
        },
        [](const host::UrlError*) { QLLogMgr::logEvent("wren_bind_code_fail"); });
    // Remembered when the request goes out, not when the answer comes, so closing and reopening
    // the card does not lose the running wait.
    rememberCountDown(kCodeDateKey);
    return true;
}

void QLBandPhoneView::bandAction() {
    // A second press is ignored while a request runs. Both failure paths clear the flag to allow
    // another try; after success it stays set, so a bound card sends nothing more.
    if (_isOperating) return;
    _isOperating = true;
    QLLogMgr::logEvent("wren_btn_bind");
    // Copied now because the field can be edited before the answer; bound() then passes on the
    // number that was really sent.
    const std::string phone = _phoneTF->getText();
    // The answer may come after the player closed the card; it still needs the card.
    auto self = std::static_pointer_cast<QLBandPhoneView>(shared_from_this());
    // The stored password is already the digest the login sent; the server expects that same text.
    QLViewUserVM::VMBindPhoneWithPwd(
        QLUserInfo::instance().getGamePwd(), _codeTF->getText(), phone, kBindType,
        [self, phone](const Value& answer) {
            if (!QLAnswerReader::isAccepted(answer)) {
                QLLogMgr::logEvent("wren_bind_phone_fail");
                self->_isOperating = false;
                return;
            }
            self->bound(phone);
        },
        [self](const host::UrlError*) {
            QLLogMgr::logEvent("wren_bind_phone_fail");
            self->_isOperating = false;
        });
}

void QLBandPhoneView::bound(const std::string& phone) {
    QLLogMgr::logEvent("wren_bind_phone_suc");
    QLGameRole role;
    role.opType = kBoundOpType;
    QLNetBusiness::uploadGameRoleInfo(role, QLUserInfo::instance().gameRoleReportID, [](const Value&) {},
                                      [](const host::UrlError*) {});
    // Only a card with a completion block hands on and removes itself; without one it stays open.
    // If the player closed it earlier, handOn does nothing here, but the delegate below is still
    // told.
    if (_cb) {
        auto keepAlive = shared_from_this();
        handOn();
        removeFromSuperview();
    }
    // The port holds its delegate weakly, so there may be none left to tell.
    if (auto listener = QuillanePort::instance()->getDelegate()) listener->QuillaneBandPhoneSuccess(phone);
}

// The card is held because its button and block are used after the base class closes it. The
// countdown timer stops with the card, while the remembered date stays for the next one.
void QLBandPhoneView::backAction() {
    auto keepAlive = shared_from_this();
    QLBaseView::backAction();
    _codeBtn->timerInvalidate();
    handOn();
}

void QLBandPhoneView::handOn() {
    if (_handedOn) return;
    // Marked before the call, so a block that leads back into backAction finds the step already
    // taken.
    _handedOn = true;
    if (_cb) _cb();
}

}  // namespace sdk
}  // namespace kite
