/*
 * Declares a card that holds the views of both login forms at once and switches between them by
 * _type. Construction creates every view, so the reference getters are valid from then on, also
 * for the hidden form. A caller gets the card from create(), chooses the form with setType and
 * leaves the rest to the button handlers, which share _isOperating.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/ui/Button.h"
#include "host/ui/TextField.h"
#include "publisher-sdk/flow/QLBaseView.h"
#include "publisher-sdk/flow/QLCompositeView.h"
#include "publisher-sdk/flow/QLProtocolView.h"
#include "publisher-sdk/widget/QLCodeButton.h"
#include "publisher-sdk/widget/QLCodeButtonDelegate.h"

namespace kite {
namespace sdk {

// The SDK's own login card: a phone number with an SMS code, or an account with a
// password, each remembering earlier entries; a guest login in SMS mode, the forgotten
// password in account mode; nothing goes out before the agreement box is ticked.
class QLLoginView : public QLBaseView, public QLCodeButtonDelegate, public QLCompositeViewDelegate {
public:
    // UserDefaults key of the clock time, in seconds, at which the code countdown ends.
    static constexpr const char* kLoginCodeKey = "loginCodeStr";
    // Sent as the action of VMGetCaptchaByPhoneNum; the forgotten-password card has its own value,
    // 2.
    static constexpr int32_t kLoginCaptchaAction = 3;
    static constexpr int kAccountTabTag = 100;
    // Must stay kAccountTabTag + 1, because the tabs are tagged by their index.
    static constexpr int kSmsTabTag = 101;
    static constexpr int kEyeButtonTag = 1001;

    // The card with its code button's delegate in place.
    static std::shared_ptr<QLLoginView> create();
    // Public for make_shared; a card made this way has no delegate on its code button until
    // create() sets it.
    QLLoginView();
    std::string getClassName() const override { return "QLLoginView"; }

    // 0 is the SMS form, any other value the account form.
    void setType(int64_t type);
    int64_t getType() const { return _type; }
    void switchLoginWay(host::Button& tab);
    void initTextFieldContent();
    bool QLCodeButtonClickAcition() override;
    void loginAction();
    void quickLoginAction();
    void eyeBtnAction(host::Button& button);
    void backAction() override;
    void QLCompositeViewWithCloseBtnClicked(QLCompositeView& view, const host::IndexPath& path) override;

    QLCompositeView& getSmsCV() { return *_smsCV; }
    QLCompositeView& getUserCV() { return *_userCV; }
    host::TextField& getSmsCodeTF() { return *_smsCodeTF; }
    host::TextField& getUserPwdTF() { return *_userPwdTF; }
    QLCodeButton& getCodeBtn() { return *_codeBtn; }
    QLProtocolView& getApv() { return *_apv; }
    host::Button& getLoginBtn() { return *_loginBtn; }
    host::Button& getForgotBtn() { return *_forgotBtn; }
    host::Button& getQuickLoginBtn() { return *_quickLoginBtn; }
    host::Button& getAccountBtn() { return *_accountBtn; }
    host::Button& getSmsBtn() { return *_smsBtn; }
    bool getIsOperating() const { return _isOperating; }

private:
    void loadMainView();
    void addTabs();
    void addFields();
    void addCodeButton();
    void addAgreementBox();
    void addButtons();
    void watchEditing(host::TextField& field);
    // Has a visible effect despite being const: it shows a reminder when the box is unticked.
    bool agreementTicked() const;
    // Expects _isOperating to be raised already and takes care of lowering it.
    void sendLogin(const std::string& account, const std::string& password, const std::string& code,
                   int32_t loginType, int32_t phoneLoginType, const std::string& historyType);

    std::shared_ptr<QLCompositeView> _smsCV;
    std::shared_ptr<host::TextField> _smsCodeTF;
    std::shared_ptr<QLCompositeView> _userCV;
    std::shared_ptr<host::TextField> _userPwdTF;
    std::shared_ptr<QLCodeButton> _codeBtn;
    std::shared_ptr<host::Button> _forgotBtn;
    std::shared_ptr<host::Button> _quickLoginBtn;
    std::shared_ptr<host::Button> _accountBtn;
    std::shared_ptr<host::Button> _smsBtn;
    std::shared_ptr<host::Button> _loginBtn;
    std::shared_ptr<QLProtocolView> _apv;
    // True from the start of a login request until its answer or failure; both login buttons do
    // nothing meanwhile.
    bool _isOperating = false;
    // The starting value matches the SMS form, but the views follow it only once setType has run.
    int64_t _type = 0;
};

}  // namespace sdk
}  // namespace kite
