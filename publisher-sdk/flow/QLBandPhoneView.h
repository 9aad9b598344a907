#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/ui/Button.h"
#include "host/ui/TextField.h"
#include "publisher-sdk/flow/QLBaseView.h"
#include "publisher-sdk/widget/QLCodeButton.h"
#include "publisher-sdk/widget/QLCodeButtonDelegate.h"

namespace kite {
namespace sdk {

// The phone-binding card: a number and its SMS code. A guest (kind 1) is urged to bind to
// keep the account; anyone else is told the account has no number yet. The card goes on
// through its completion block when closed or bound.
class QLBandPhoneView : public QLBaseView, public QLCodeButtonDelegate {
public:
    static constexpr const char* kCodeDateKey = "BandPhoneCodeStr";
    static constexpr int32_t kBindCaptchaAction = 1;
    static constexpr int32_t kBindType = 2;
    static constexpr int64_t kBoundOpType = 10;

    // The card with its code button's delegate in place; kind 1 is a guest account.
    static std::shared_ptr<QLBandPhoneView> create(int64_t kind);
    static std::shared_ptr<QLBandPhoneView> create(int64_t kind, host::Point startPoint);
    explicit QLBandPhoneView(int64_t kind);
    QLBandPhoneView(int64_t kind, host::Point startPoint);
    std::string getClassName() const override { return "QLBandPhoneView"; }

    void setCb(std::function<void()> cb) { _cb = std::move(cb); }
    bool QLCodeButtonClickAcition() override;
    void bandAction();
    void backAction() override;

    host::TextField& getPhoneTF() { return *_phoneTF; }
    host::TextField& getCodeTF() { return *_codeTF; }
    QLCodeButton& getCodeBtn() { return *_codeBtn; }
    host::Button& getOkBtn() { return *_okBtn; }
    bool getIsOperating() const { return _isOperating; }

private:
    static std::shared_ptr<QLBandPhoneView> withDelegate(std::shared_ptr<QLBandPhoneView> view);
    void loadMainView(int64_t kind);
    void bound(const std::string& phone);
    // At most once: a close while the binding runs already went on to the next step.
    void handOn();

    std::shared_ptr<host::TextField> _phoneTF;
    std::shared_ptr<host::TextField> _codeTF;
    std::shared_ptr<QLCodeButton> _codeBtn;
    std::shared_ptr<host::Button> _okBtn;
    std::function<void()> _cb;
    bool _isOperating = false;
    bool _handedOn = false;
};

}  // namespace sdk
}  // namespace kite
