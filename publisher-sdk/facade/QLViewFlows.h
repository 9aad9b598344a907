#pragma once

namespace kite {
namespace sdk {

// The SDK's views and login flow as the facade starts them: what decides which SDK view is
// on screen implements this and connects itself with QuillanePort::setViewFlows.
class QLViewFlows {
public:
    virtual ~QLViewFlows() = default;

    virtual void login() = 0;
    virtual void logoutGame() = 0;
    virtual void showSetPasswordView() = 0;
    virtual void showBandPhoneView() = 0;
    virtual void showCancelAccountView() = 0;
    // The user centre, opened at its feedback page when asked.
    virtual void showUserCenterInfoView(bool feedback) = 0;
    // The carrier's pre-fetch of the device's phone number.
    virtual void yidongTakeNum() = 0;
};

}  // namespace sdk
}  // namespace kite
