/*
 * Builds the main page of the user centre (account row, entry grid, banner) and runs what its
 * buttons start. The views are made once in the constructor, without account text; updateUserInfo
 * fills the labels, and updateSuperBannerView asks the server for the unread dot and the banner. A
 * tap on an entry travels by its tag to btnAction. For the account entries that leads to a method
 * which shows a short message or opens a card through presentCard at the stored origin.
 */
#include "publisher-sdk/usercenter/QLUserCenterView.h"

#include <functional>

#include "host/app/HostApplication.h"
#include "host/app/SystemLog.h"
#include "host/ui/Image.h"
#include "publisher-sdk/config/QLGameRole.h"
#include "publisher-sdk/config/QLSdkBuildSettings.h"
#include "publisher-sdk/flow/QLAccountCancelView.h"
#include "publisher-sdk/flow/QLAnswerReader.h"
#include "publisher-sdk/flow/QLAuthView.h"
#include "publisher-sdk/flow/QLBandPhoneView.h"
#include "publisher-sdk/flow/QLSetPwdView.h"
#include "publisher-sdk/flow/QLUIManager.h"
#include "publisher-sdk/network/QLLogMgr.h"
#include "publisher-sdk/network/QLNetBusiness.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/usercenter/QLUserCenterLayout.h"
#include "publisher-sdk/usercenter/QLUserCenterNavigationView.h"
#include "publisher-sdk/usercenter/QLUserCenterNet.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/view/UIButtonTool.h"
#include "publisher-sdk/view/UIImageViewNetPicture.h"
#include "publisher-sdk/view/UIViewCategory.h"
#include "publisher-sdk/widget/QLProgressHUDCategory.h"

namespace kite {
namespace sdk {

namespace {
constexpr double kEntrySize = 60.0;

struct Entry {
    const char* image;
    const char* title;
};
// The order is a contract: an entry's index is added to kSetPasswordTag to form its tag, the entry
// at index 3 gets the unread dot, and the last one is left out when there is no phone number.
// Moving a row means changing those places too.
constexpr Entry kEntries[] = {{"QLModifyPwd", "设置密码"}, {"QLBandPhone", "绑定手机"},   {"QLRealName", "实名认证"},
                              {"QLFeedback", "意见反馈"},  {"QLCancelAccount", "账号注销"}, {"QLOrderList", "订单中心"}};

std::shared_ptr<host::Image> bundleImage(const std::string& name) {
    return host::Image::named("QuillaneSor.bundle/" + name);
}

// The banner takes taps as the platform's tap recogniser would: a touch that ends on it.
class BannerImageView : public host::ImageView {
public:
    BannerImageView(const host::Rect& frame, std::function<void()> tapped)
        : ImageView(frame), _tapped(std::move(tapped)) {
        setUserInteractionEnabled(true);
    }
    // Overridden as empty so that the base class's handling of a starting touch does not run for
    // the banner.
    void touchesBegan(const TouchSet&) override {}
    void touchesEnded(const TouchSet&) override { _tapped(); }

private:
    std::function<void()> _tapped;
};

// Walks down nested maps one key at a time. The result is a reference that may lie inside answer,
// so use it only while answer lives.
const Value& path(const Value& answer, std::initializer_list<const char*> keys) {
    const Value* at = &answer;
    for (const char* key : keys) at = &QLAnswerReader::member(*at, key);
    return *at;
}

// A missing field counts as no, the same as any number but 1.
bool isOne(const Value& value) { return !value.isNull() && value.toInt() == 1; }
}  // namespace

// loadSubXY stores the card origin once, so cards open at the place worked out from the screen and
// orientation when the page was built.
QLUserCenterView::QLUserCenterView(const host::Rect& frame) : View(frame) {
    loadMainView(frame);
    loadSubXY();
}

void QLUserCenterView::loadMainView(const host::Rect& frame) {
    setBackgroundColor(host::Color::white());
    addAccountRow(frame.size.width);
    addEntries(frame.size.width);
    _cxIv = std::make_shared<BannerImageView>(
        host::Rect{{(frame.size.width - 276) / 2, frame.size.height - 80}, {276, 60}}, [this] { jumpToSuperStarWeb(); });
    addSubview(_cxIv);
}

void QLUserCenterView::addAccountRow(double width) {
    auto avatar = std::make_shared<host::ImageView>(host::Rect{{16, 20}, {40, 40}});
    avatar->setImage(bundleImage("QLPhoto"));
    addSubview(avatar);

    _switchBtn = host::Button::buttonWithType(host::Button::Type::Custom);
    _switchBtn->setFrame(host::Rect{{width - 16 - 76, 26}, {76, 28}});
    _switchBtn->setImage(bundleImage("QLSwitch"));
    _switchBtn->setTitle(QLLanguage::text("切换账号"));
    _switchBtn->setTitleColor(host::Color::black());
    _switchBtn->getTitleLabel().setFont(host::Font::systemFont(10.0));
    UIViewCategory::cornerTyper(*_switchBtn, UIViewCategory::kAllCorners, 15.0);
    _switchBtn->getLayer().setBorderColor(host::Color::lightGray());
    _switchBtn->getLayer().setBorderWidth(1.0);
    UIButtonTool::layoutButtonWithEdgeInsetsStyle(*_switchBtn, UIButtonTool::ImageLeft, 6.0);
    _switchBtn->addTarget(host::Control::Event::TouchUpInside, [this](host::Control&) { switchAccountAction(); });
    addSubview(_switchBtn);

    // The labels take the room between the avatar and the switch button, so their width follows
    // the page. Their two rows of 20 match the avatar's height of 40.
    const double left = UIViewCategory::baseRight(*avatar) + 5;
    const double labelWidth = UIViewCategory::baseX(*_switchBtn) - left;
    for (int row = 0; row < 2; ++row) {
        auto label = std::make_shared<host::Label>(host::Rect{{left, 20.0 + row * 20}, {labelWidth, 20}});
        label->setTextColor(host::Color::black());
        label->setFont(host::Font::systemFont(12.0));
        addSubview(label);
        (row == 0 ? _accountNameLab : _accountIdLab) = label;
    }
}

void QLUserCenterView::addEntries(double width) {
    _entryPanel = std::make_shared<host::View>(host::Rect{{16, 60 + 22}, {width - 32, 167}});
    _entryPanel->setBackgroundColor(host::Color::white());
    host::Layer& layer = _entryPanel->getLayer();
    layer.setShadowColor(host::Color::lightGray());
    layer.setShadowOffset(host::Size{0, 0});
    layer.setShadowOpacity(0.5);
    layer.setCornerRadius(6.0);
    addSubview(_entryPanel);

    // Three entries of 60 leave four gaps across, and two rows leave three gaps down. On a page
    // 333 wide the panel is 301 wide, so gapX is 121 / 4 = 30.25 and gapY is 47 / 3, about 15.67.
    const double gapX = (UIViewCategory::baseWidth(*_entryPanel) - 180) / 4;
    const double gapY = (UIViewCategory::baseHeight(*_entryPanel) - 120) / 3;
    // The orders need a phone number when the page is built; a later binding does not add them.
    const int count = QLUserInfo::instance().getPhoneNumber().empty() ? 5 : 6;
    for (int index = 0; index < count; ++index) {
        auto button = host::Button::buttonWithType(host::Button::Type::Custom);
        // index % 3 is the column and index / 3 the row: with a gapX of 30.25, index 4 lands in
        // column 1 of row 1, at x = 30.25 + 90.25 = 120.5.
        button->setFrame(host::Rect{{gapX + (gapX + kEntrySize) * (index % 3), gapY + (gapY + kEntrySize) * (index / 3)},
                                    {kEntrySize, kEntrySize}});
        button->setImage(bundleImage(kEntries[index].image));
        button->setTitle(QLLanguage::text(kEntries[index].title));
        button->setTitleColor(host::Color::black());
        button->getTitleLabel().setFont(host::Font::systemFont(11.0));
        UIButtonTool::layoutButtonWithEdgeInsetsStyle(*button, UIButtonTool::ImageTop, 10.0);
        button->setTag(kSetPasswordTag + index);
        button->addTarget(host::Control::Event::TouchUpInside,
                          [this](host::Control& control) { btnAction(control.getTag()); });
        _entryPanel->addSubview(button);
        // At least five entries are built, so the feedback entry at index 3 always exists and
        // _rotView is set once the constructor is done. The dot stays hidden until a status
        // arrives.
        if (index == 3) {
            _rotView = std::make_shared<host::View>(host::Rect{{50, 0}, {10, 10}});
            _rotView->setBackgroundColor(host::Color{1.0, 0.0, 0.0, 1.0});
            UIViewCategory::cornerTyper(*_rotView, UIViewCategory::kAllCorners, 5.0);
            _rotView->setHidden(true);
            button->addSubview(_rotView);
        }
    }
}

void QLUserCenterView::loadSubXY() {
    const host::Point origin = QLUserCenterLayout::cardOrigin();
    _subViewX = origin.x;
    _subViewY = origin.y;
}

// A guest is shown by userID. Others are shown by phone number, then by game account, and by
// nothing when both are missing. The second label takes gameRoleReportID in either case.
void QLUserCenterView::updateUserInfo() {
    QLUserInfo& user = QLUserInfo::instance();
    std::string account;
    if (user.getAccountType() == QLUserInfo::kGuestAccount) {
        account = user.userID;
    } else {
        account = !user.getPhoneNumber().empty() ? user.getPhoneNumber() : user.getGameAccount().value_or("");
    }
    _accountNameLab->setText(QLLanguage::text("账户:") + account);
    _accountIdLab->setText(QLLanguage::text("用户ID:") + user.gameRoleReportID);
}

void QLUserCenterView::updateSuperBannerView() {
    // The answer may come after the page is gone, so the page is held weakly. The static_cast is
    // valid because the pointer was taken from this very object.
    std::weak_ptr<View> weak = weak_from_this();
    QLUserCenterNet::getCenterInfo(
        [weak](const Value& answer) {
            if (auto self = weak.lock()) static_cast<QLUserCenterView&>(*self).applyCentreInfo(answer);
        },
        [](const host::UrlError*) {});
}

void QLUserCenterView::applyCentreInfo(const Value& answer) {
    const Value& code = QLAnswerReader::member(answer, "code");
    // On a failed answer the dot and the banner keep their last state.
    if (code.isNull() || code.toInt() != 0) return;
    // Done before the banner check, whose early return would otherwise skip the dot.
    userCenterRecivedMsgStatus(isOne(path(answer, {"data", "feedback", "has_unread"})));
    if (!isOne(path(answer, {"data", "super_star", "is_open"}))) {
        _cxIv->setHidden(true);
        return;
    }
    _cxIv->setHidden(false);
    const Value& address = path(answer, {"data", "super_star", "banner_url"});
    UIImageViewNetPicture::loadPicture(_cxIv, address.isNull() ? std::string() : address.toString(), nullptr);
}

void QLUserCenterView::userCenterRecivedMsgStatus(bool unread) { _rotView->setHidden(!unread); }

void QLUserCenterView::directShowFeedback() {
    // The feedback list page connects here.
    host::systemLog("QLUserCenterView: the feedback list is not available");
}

void QLUserCenterView::switchAccountAction() { QLUIManager::shareIns()->logoutGame(); }

void QLUserCenterView::btnAction(int tag) {
    switch (tag) {
        case kSetPasswordTag: showSetPassword(); break;
        case kBindPhoneTag: showBindPhone(); break;
        case kRealNameTag: showRealName(); break;
        case kCancelAccountTag: showCancelAccount(); break;
        // The feedback and order pages connect here.
        case kFeedbackTag:
        case kOrderCentreTag: host::systemLog("QLUserCenterView: entry %d has no page yet", tag); break;
        default: break;
    }
}

void QLUserCenterView::jumpToSuperStarWeb() {
    // The target comes from the build settings; the answer's banner_url is only the picture.
    host::HostApplication::getShared().openURL(QLSdkBuildSettings::getShared().promotionUrl);
}

void QLUserCenterView::presentCard(const std::shared_ptr<host::View>& card) {
    card->setBackgroundColor(host::Color{0, 0, 0, 0.2});
    // The card goes onto the navigation view and not onto this page, because its origin is worked
    // out in screen coordinates and the panel clips its content.
    QLUIManager::shareIns()->userNavView()->addSubview(card);
}

void QLUserCenterView::showSetPassword() {
    QLUserInfo& user = QLUserInfo::instance();
    // A guest gets only the message. For others, hasPwd equal to 1 opens the change form and any
    // other value the form for a first password.
    if (user.getAccountType() == QLUserInfo::kGuestAccount) {
        QLProgressHUDCategory::showMessage(QLLanguage::text("当前为游客登录,暂不支持设置密码"), this);
        return;
    }
    const int64_t type = user.hasPwd == 1 ? QLSetPwdView::kChangePassword : QLSetPwdView::kFirstPassword;
    presentCard(std::make_shared<QLSetPwdView>(type, host::Point{_subViewX, _subViewY}));
}

void QLUserCenterView::showBindPhone() {
    QLUserInfo& user = QLUserInfo::instance();
    if (!user.getPhoneNumber().empty()) {
        QLProgressHUDCategory::showMessage(QLLanguage::text("当前账户已绑定"), this);
        return;
    }
    const int64_t kind = user.getAccountType() == QLUserInfo::kGuestAccount ? 1 : 0;
    auto card = QLBandPhoneView::create(kind, host::Point{_subViewX, _subViewY});
    std::weak_ptr<View> page = weak_from_this();
    // The close event and the flag are handled even when the page is gone; only the label refresh
    // needs it, to show a number bound in the card.
    card->setCb([page] {
        QLLogMgr::logEvent("wren_view_bind_close");
        QLUserInfo::instance().setShowBandPhone(false);
        if (auto self = page.lock()) static_cast<QLUserCenterView&>(*self).updateUserInfo();
    });
    presentCard(card);
    QLLogMgr::logEvent("wren_view_bind_phone");
}

void QLUserCenterView::showRealName() {
    QLUserInfo& user = QLUserInfo::instance();
    if (user.idCardAuth != 0) {
        QLProgressHUDCategory::showMessage(QLLanguage::text("当前账户已实名"), this);
        return;
    }
    auto card = std::make_shared<QLAuthView>(host::Point{_subViewX, _subViewY});
    card->setIsForced(false);
    presentCard(card);
    QLLogMgr::logEvent("wren_view_real_name");
    // The report carries the role ID and a role in which only opType is set here. Both callbacks
    // are empty, so its outcome changes nothing on the page.
    QLGameRole role;
    role.opType = QLAuthView::kShownOpType;
    QLNetBusiness::uploadGameRoleInfo(role, user.gameRoleReportID, [](const Value&) {}, [](const host::UrlError*) {});
}

void QLUserCenterView::showCancelAccount() {
    presentCard(QLAccountCancelView::create(host::Point{_subViewX, _subViewY}));
}

}  // namespace sdk
}  // namespace kite
