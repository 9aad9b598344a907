#pragma once

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "host/ui/Button.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/View.h"

namespace kite {
namespace sdk {

// The user centre's main page: who is logged in, the switch-account button, the grid of
// entries (password, phone, real name, feedback, cancellation and, for accounts with a
// phone number, the orders), the unread-feedback dot and the promotion banner.
class QLUserCenterView : public host::View {
public:
    enum EntryTag : int {
        kSetPasswordTag = 100,
        kBindPhoneTag = 101,
        kRealNameTag = 102,
        kFeedbackTag = 103,
        kCancelAccountTag = 104,
        kOrderCentreTag = 105,
    };

    explicit QLUserCenterView(const host::Rect& frame);
    std::string getClassName() const override { return "QLUserCenterView"; }

    void updateUserInfo();
    void updateSuperBannerView();
    void userCenterRecivedMsgStatus(bool unread);
    void directShowFeedback();
    void switchAccountAction();
    void btnAction(int tag);
    void jumpToSuperStarWeb();

    double getSubViewX() const { return _subViewX; }
    double getSubViewY() const { return _subViewY; }
    host::ImageView& getCxIv() { return *_cxIv; }
    host::View& getRotView() { return *_rotView; }
    host::Label& getAccountNameLab() { return *_accountNameLab; }
    host::Label& getAccountIdLab() { return *_accountIdLab; }
    host::View& getEntryPanel() { return *_entryPanel; }

private:
    void loadMainView(const host::Rect& frame);
    void addAccountRow(double width);
    void addEntries(double width);
    void loadSubXY();
    void applyCentreInfo(const Value& answer);
    void showSetPassword();
    void showBindPhone();
    void showRealName();
    void showCancelAccount();
    // Where an account card goes: over the panel, in the navigation view.
    void presentCard(const std::shared_ptr<host::View>& card);

    double _subViewX = 0;
    double _subViewY = 0;
    std::shared_ptr<host::ImageView> _cxIv;
    std::shared_ptr<host::View> _rotView;
    std::shared_ptr<host::Label> _accountNameLab;
    std::shared_ptr<host::Label> _accountIdLab;
    std::shared_ptr<host::Button> _switchBtn;
    std::shared_ptr<host::View> _entryPanel;
};

}  // namespace sdk
}  // namespace kite
