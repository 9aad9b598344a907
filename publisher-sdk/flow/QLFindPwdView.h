#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/ui/Button.h"
#include "host/ui/TextField.h"
#include "publisher-sdk/flow/QLBaseView.h"
#include "publisher-sdk/widget/QLCodeButton.h"
#include "publisher-sdk/widget/QLCodeButtonDelegate.h"

namespace kite {
namespace sdk {

// The forgotten-password card, over the login card: the account's phone number, an SMS
// code and the new password. It does not log the player in; the login card beneath does.
class QLFindPwdView : public QLBaseView, public QLCodeButtonDelegate {
public:
    static constexpr const char* kCodeDateKey = "FindPwdCodeStr";
    static constexpr int32_t kRecoveryCaptchaAction = 2;

    // The card with its code button's delegate in place.
    static std::shared_ptr<QLFindPwdView> create();
    QLFindPwdView();
    std::string getClassName() const override { return "QLFindPwdView"; }

    bool QLCodeButtonClickAcition() override;
    void modifyAction();
    void eyeBtnAction(host::Button& button);
    void backAction() override;

    host::TextField& getAccountTF() { return *_accountTF; }
    host::TextField& getCodeTF() { return *_codeTF; }
    host::TextField& getPwdTF() { return *_pwdTF; }
    QLCodeButton& getCodeBtn() { return *_codeBtn; }
    bool getIsOperating() const { return _isOperating; }

private:
    void loadMainView();
    void addEyeButton();

    std::shared_ptr<host::TextField> _accountTF;
    std::shared_ptr<host::TextField> _codeTF;
    std::shared_ptr<host::TextField> _pwdTF;
    std::shared_ptr<QLCodeButton> _codeBtn;
    bool _isOperating = false;
};

}  // namespace sdk
}  // namespace kite
