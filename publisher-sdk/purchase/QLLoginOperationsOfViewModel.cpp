/*
 * Passes the login flow's account operations on to the static methods of QLViewUserVM and keeps no
 * state of its own. Arguments go through unchanged and the blocks are moved along, so checks,
 * messages and updates of the user all happen in the view model. Only the carrier pre-check
 * changes shape: its two blocks are folded into one yes-or-no outcome.
 */
#include "publisher-sdk/purchase/QLLoginOperationsOfViewModel.h"

#include "publisher-sdk/purchase/QLViewUserVM.h"

namespace kite {
namespace sdk {

void QLLoginOperationsOfViewModel::VMLoginWithToken(const std::string& token, Success success, Failure failure) {
    QLViewUserVM::VMLoginWithToken(token, std::move(success), std::move(failure));
}

// The outcome is copied into both blocks, as either may be the one that runs. The answer and the
// error are dropped; the caller learns only true or false, and must pass a callable outcome
// because it is called without a test.
void QLLoginOperationsOfViewModel::vm_preTakeNum(Outcome outcome) {
    QLViewUserVM::vm_preTakeNumIfSuccess([outcome](const Value&) { outcome(true); },
                                         [outcome](const host::UrlError*) { outcome(false); });
}

void QLLoginOperationsOfViewModel::vm_sendPhoneTokenToService(Success success, Failure failure) {
    QLViewUserVM::vm_sendPhoneTokenToServiceIfSuccess(std::move(success), std::move(failure));
}

void QLLoginOperationsOfViewModel::VMapplyDeleteAccountWithIsDelete(bool isDelete, Success success,
                                                                    Failure failure) {
    QLViewUserVM::VMapplyDeleteAccountWithIsDelete(isDelete, std::move(success), std::move(failure));
}

void QLLoginOperationsOfViewModel::VMLogOut() { QLViewUserVM::VMLogOut(); }

void QLLoginOperationsOfViewModel::VMGetCaptchaByPhoneNum(const std::string& phone, int32_t action, Success success,
                                                          Failure failure) {
    QLViewUserVM::VMGetCaptchaByPhoneNum(phone, action, std::move(success), std::move(failure));
}

void QLLoginOperationsOfViewModel::VMLoginWithAcount(const std::string& account, const std::string& password,
                                                     const std::string& smsCode, int32_t loginType,
                                                     int32_t phoneLoginType, Success success, Failure failure) {
    QLViewUserVM::VMLoginWithAcount(account, password, smsCode, loginType, phoneLoginType, std::move(success),
                                    std::move(failure));
}

}  // namespace sdk
}  // namespace kite
