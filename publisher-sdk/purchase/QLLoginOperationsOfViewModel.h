#pragma once

#include "publisher-sdk/flow/QLLoginOperations.h"

namespace kite {
namespace sdk {

// The login road's account operations through the view model, so a login on the SDK's
// screens reaches the server.
class QLLoginOperationsOfViewModel : public QLLoginOperations {
public:
    void VMLoginWithToken(const std::string& token, Success success, Failure failure) override;
    void vm_preTakeNum(Outcome outcome) override;
    void vm_sendPhoneTokenToService(Success success, Failure failure) override;
    void VMapplyDeleteAccountWithIsDelete(bool isDelete, Success success, Failure failure) override;
    void VMLogOut() override;
    void VMGetCaptchaByPhoneNum(const std::string& phone, int32_t action, Success success, Failure failure) override;
    void VMLoginWithAcount(const std::string& account, const std::string& password, const std::string& smsCode,
                           int32_t loginType, int32_t phoneLoginType, Success success, Failure failure) override;
};

}  // namespace sdk
}  // namespace kite
