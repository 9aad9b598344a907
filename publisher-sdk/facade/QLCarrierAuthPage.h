#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/Button.h"
#include "host/ui/TextView.h"
#include "host/ui/Window.h"
#include "publisher-sdk/facade/QLCarrierPageSettings.h"

namespace kite {
namespace sdk {

// The carrier one-click login client's authorisation page: a pop-up over the game with the
// masked number, the login button, the agreement box and text, and the SDK's own area,
// laid out from the page settings. A name in the agreement opens its page in a web view.
class QLCarrierAuthPage : public host::Window {
public:
    static constexpr const char* kLoginButtonTitle = "本机号码一键登录";
    static constexpr const char* kTermsPlaceholder = "&&默认&&";
    static constexpr const char* kCarrierTerms = "《认证服务条款》";
    static constexpr int kCheckBoxTag = 3001;
    static constexpr int kLoginButtonTag = 3002;

    // Called when the login button is tapped with the box ticked.
    using LoginAction = std::function<void()>;

    QLCarrierAuthPage(const QLCarrierPageSettings& settings, LoginAction login);
    std::string getClassName() const override { return "QLCarrierAuthPage"; }

    host::View& getPopup() { return *_popup; }
    host::Button& getCheckBox() { return *_checkBox; }
    host::Button& getLoginButton() { return *_loginButton; }
    host::TextView& getAgreementView() { return *_agreement; }

private:
    void addNumber(const QLCarrierPageSettings& settings);
    void addLoginButton(const QLCarrierPageSettings& settings);
    void addAgreement(const QLCarrierPageSettings& settings);
    void openLink(const std::string& address);
    void loginTapped();

    QLCarrierPageSettings _settings;
    LoginAction _login;
    std::shared_ptr<host::View> _popup;
    std::shared_ptr<host::Button> _checkBox;
    std::shared_ptr<host::Button> _loginButton;
    std::shared_ptr<host::TextView> _agreement;
};

}  // namespace sdk
}  // namespace kite
