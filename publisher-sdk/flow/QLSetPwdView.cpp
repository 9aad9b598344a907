/*
 * Builds the password card for one of two uses and sends its fields to QLViewUserVM. The type
 * given to the constructor decides the notice, the spacing, whether an old password is asked for
 * and which request okAction sends. An accepted answer ends in logoutGame.
 */
#include "publisher-sdk/flow/QLSetPwdView.h"

#include <vector>

#include "publisher-sdk/flow/QLAnswerReader.h"
#include "publisher-sdk/flow/QLUIManager.h"
#include "publisher-sdk/purchase/QLViewUserVM.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/UIViewCategory.h"

namespace kite {
namespace sdk {

QLSetPwdView::QLSetPwdView(int64_t uiType) : _uiType(uiType) { loadMainView(uiType); }

// This constructor alone sets _isFromUserCenter, which backAction reads to decide whether the
// other views close too.
QLSetPwdView::QLSetPwdView(int64_t uiType, host::Point startPoint)
    : QLBaseView(startPoint), _uiType(uiType), _isFromUserCenter(true) {
    loadMainView(uiType);
}

void QLSetPwdView::loadMainView(int64_t uiType) {
    host::View& card = getContentView();
    const bool change = uiType == kChangePassword;
    getCloseBtn().setHidden(false);
    getTitleLab().setText(QLLanguage::text("设置密码"));
    getTitleLab().setTextAlignment(host::TextAlignment::Center);
    auto notice = makeNotice(QLLanguage::text(change ? "「 密码修改成功后,将会退出账户重新登录 」"
                                                     : "「 您还未设置过密码,密码设置成功后,将会退出账户重新登录 」"),
                             UIViewCategory::baseBottom(getTitleLab()));
    card.addSubview(notice);

    // Pairs each placeholder with the member that is to receive its field. For a first password
    // _pwdOldTF is not listed and stays null.
    std::vector<std::pair<const char*, std::shared_ptr<host::TextField>*>> fields;
    if (change) fields.push_back({"请输入旧密码", &_pwdOldTF});
    fields.push_back({"请输入新密码", &_pwdNewTF});
    fields.push_back({"请再次输入新密码", &_pwdReTF});
    const double top = UIViewCategory::baseBottom(*notice) + (change ? 10 : 26);
    const double step = change ? 50 : 56;
    // With the notice ending at 80, a change puts its three fields at 90, 140 and 190, a first
    // password its two at 106 and 162.
    for (size_t index = 0; index < fields.size(); ++index) {
        auto field = addCardField(top + index * step, QLLanguage::text(fields[index].first), false);
        field->setSecureTextEntry(true);
        *fields[index].second = field;
    }
    // Placed below _pwdReTF, so the loop must have created that field first.
    auto ok = makePrimaryButton(
        host::Rect{{kFieldX, UIViewCategory::baseBottom(*_pwdReTF) + (change ? 16 : 26)}, {kFieldWidth, kFieldHeight}},
        QLLanguage::text("确定"), 3);
    ok->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { okAction(); });
    card.addSubview(ok);
}

void QLSetPwdView::okAction() {
    // Captures nothing, so it may run after the card has closed. A refused answer leaves the card
    // as it is.
    auto done = [](const Value& answer) {
        if (QLAnswerReader::isAccepted(answer)) QLUIManager::shareIns()->logoutGame();
    };
    // The old password is read in this branch alone, the one type for which its field exists.
    if (_uiType == kChangePassword) {
        QLViewUserVM::VMModifyPassword(_pwdOldTF->getText(), _pwdNewTF->getText(), _pwdReTF->getText(), done,
                                       [](const host::UrlError*) {});
    } else {
        QLViewUserVM::VMSetPassword(_pwdNewTF->getText(), _pwdReTF->getText(), done, [](const host::UrlError*) {});
    }
}

void QLSetPwdView::backAction() {
    // Keeps the card alive while _isFromUserCenter is read after the base class has closed it.
    auto keepAlive = shared_from_this();
    QLBaseView::backAction();
    if (!_isFromUserCenter) QLUIManager::shareIns()->closeAllView();
}

}  // namespace sdk
}  // namespace kite
