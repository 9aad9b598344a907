/*
 * Builds the real-name card and leads the player out of it by verification, by closing or by a new
 * login. okAction sends both fields, and an accepted answer goes to verified(), which reports the
 * event and then either shows the minor's logout dialog or runs the completion block and removes
 * the card. Closing runs the same block, so _handedOn is shared by both ways and lets it run once.
 * A refusal or a network error leaves the card open for another try.
 */
#include "publisher-sdk/flow/QLAuthView.h"

#include "publisher-sdk/config/QLGameRole.h"
#include "publisher-sdk/flow/QLAnswerReader.h"
#include "publisher-sdk/flow/QLUIManager.h"
#include "publisher-sdk/network/QLLogMgr.h"
#include "publisher-sdk/network/QLNetBusiness.h"
#include "publisher-sdk/purchase/QLViewUserVM.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/UIViewCategory.h"
#include "publisher-sdk/widget/QLDialogAction.h"
#include "publisher-sdk/widget/QLDialogBox.h"

namespace kite {
namespace sdk {

namespace {
constexpr const char* kNotice =
    "温馨提示:根据国家新闻出版署发布《关于防止未成年人沉迷网络游戏工作的通知》和《关于进一步严格管理切实防止未成年人"
    "沉迷网络游戏的通知》要求,用户必须进行实名认证后,才能进行充值及正常游戏!";
}  // namespace

QLAuthView::QLAuthView() { loadMainView(); }

QLAuthView::QLAuthView(host::Point startPoint) : QLBaseView(startPoint) { loadMainView(); }

void QLAuthView::loadMainView() {
    host::View& card = getContentView();
    getTitleLab().setText(QLLanguage::text("实名认证"));
    auto notice = makeNotice(QLLanguage::text(kNotice), UIViewCategory::baseBottom(getTitleLab()));
    card.addSubview(notice);
    const double top = UIViewCategory::baseBottom(*notice) + 10;
    const char* placeholders[] = {"请输入您的真实姓名", "请输入您的身份证号码"};
    // Index 0 fills the name field and index 1 the number field, 56 points lower. The button below
    // is placed from _numTF, so both fields must exist first.
    for (int index = 0; index < 2; ++index) {
        (index == 0 ? _nameTF : _numTF) = addCardField(top + index * 56, QLLanguage::text(placeholders[index]), true);
    }
    _okBtn = makePrimaryButton(
        host::Rect{{kFieldX, UIViewCategory::baseBottom(*_numTF) + 16}, {kFieldWidth, kFieldHeight}},
        QLLanguage::text("确定"), 3);
    _okBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { okAction(); });
    card.addSubview(_okBtn);

    auto again = host::Button::buttonWithType(host::Button::Type::Custom);
    // Centred across the card by halving the width left beside its 90 points, and flush with the
    // bottom edge: 40 high, starting 40 above it.
    again->setFrame(host::Rect{{(kCardWidth - 90) / 2, kCardHeight - 40}, {90, 40}});
    again->setTitle(QLLanguage::text("重新登录"));
    again->setTitleColor(host::Color::black());
    again->getTitleLabel().setFont(host::Font::systemFont(10.0));
    again->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { backToLoginAction(); });
    card.addSubview(again);
}

// Only the close button goes. The button for a new login stays, so a forced card can still be left
// through backToLoginAction.
void QLAuthView::setIsForced(bool forced) { getCloseBtn().setHidden(forced); }

void QLAuthView::okAction() {
    QLLogMgr::logEvent("wren_btn_real_name");
    // The card stays alive until its answer arrives, even when the player closed it.
    auto self = std::static_pointer_cast<QLAuthView>(shared_from_this());
    QLViewUserVM::VMAuthenticationWithUserName(
        _nameTF->getText(), _numTF->getText(),
        [self](const Value& answer) {
            if (!QLAnswerReader::isAccepted(answer)) {
                QLLogMgr::logEvent("wren_real_name_fail");
                return;
            }
            self->verified(answer);
        },
        [](const host::UrlError*) { QLLogMgr::logEvent("wren_real_name_fail"); });
}

// Runs only for an accepted answer. The role report carries just its operation type, and both of
// its callbacks are empty, so a failed report does not hold the player up.
void QLAuthView::verified(const Value& answer) {
    QLLogMgr::logEvent("wren_real_name_suc");
    QLGameRole role;
    role.opType = kVerifiedOpType;
    QLNetBusiness::uploadGameRoleInfo(role, QLUserInfo::instance().gameRoleReportID, [](const Value&) {},
                                      [](const host::UrlError*) {});
    const Value& logout = QLAnswerReader::member(answer, "minorNeedLogout");
    // A missing flag means no logout, and the player goes on.
    if (!logout.isNull() && logout.toInt() == 1) {
        const Value& message = QLAnswerReader::member(answer, "minorLogoutMsg");
        showMinorLogout(message.isNull() ? std::string() : message.toString());
        // Leaving here skips handOn, so this answer does not start the next step. The card stays
        // beneath the dialog, whose button logs out.
        return;
    }
    // The completion block may drop references to the card, which must still be there for the
    // removal after it.
    auto keepAlive = shared_from_this();
    handOn();
    removeFromSuperview();
}

void QLAuthView::showMinorLogout(const std::string& message) {
    auto dialog = QLDialogBox::initWithTitle(QLLanguage::text("温馨提示"), message, 1, nullptr);
    auto confirm = QLDialogAction::initWithTitle(QLLanguage::text("确认"),
                                                 [](QLDialogBox&) { QLUIManager::shareIns()->logoutGame(); });
    dialog->addAction({confirm});
    dialog->show();
}

// The card is closed first and the block runs afterwards, the reverse of verified(). Since handOn
// reads members after the close, the card is held until the end.
void QLAuthView::backAction() {
    auto keepAlive = shared_from_this();
    QLBaseView::backAction();
    handOn();
}

void QLAuthView::backToLoginAction() {
    QLLogMgr::logEvent("wren_real_name_login");
    QLUIManager::shareIns()->reLogin();
}

void QLAuthView::handOn() {
    if (_handedOn) return;
    // Set before the block runs, so a block that itself closes the card cannot enter it a second
    // time.
    _handedOn = true;
    if (_cb) _cb();
}

}  // namespace sdk
}  // namespace kite
