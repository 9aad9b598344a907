#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/ui/Button.h"
#include "host/ui/TextField.h"
#include "publisher-sdk/flow/QLBaseView.h"

namespace kite {
namespace sdk {

// The password card: a first password (type 0) or a change of the password (type 1).
// Either success logs the player out, to log in again with the new password.
class QLSetPwdView : public QLBaseView {
public:
    static constexpr int64_t kFirstPassword = 0;
    static constexpr int64_t kChangePassword = 1;

    explicit QLSetPwdView(int64_t uiType);
    // For the user centre: the card at the point, and closing it leaves the centre open.
    QLSetPwdView(int64_t uiType, host::Point startPoint);
    std::string getClassName() const override { return "QLSetPwdView"; }

    void okAction();
    void backAction() override;

    int64_t getUiType() const { return _uiType; }
    bool getIsFromUserCenter() const { return _isFromUserCenter; }
    // The old password's field exists only when changing.
    host::TextField* getPwdOldTF() const { return _pwdOldTF.get(); }
    host::TextField& getPwdNewTF() { return *_pwdNewTF; }
    host::TextField& getPwdReTF() { return *_pwdReTF; }

private:
    void loadMainView(int64_t uiType);

    int64_t _uiType = kFirstPassword;
    bool _isFromUserCenter = false;
    std::shared_ptr<host::TextField> _pwdOldTF;
    std::shared_ptr<host::TextField> _pwdNewTF;
    std::shared_ptr<host::TextField> _pwdReTF;
};

}  // namespace sdk
}  // namespace kite
