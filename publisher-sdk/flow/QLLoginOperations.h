#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Value.h"
#include "host/urlsession/UrlError.h"

namespace kite {
namespace sdk {

// The account operations the login road needs of the view model: each success block gets
// every answer that arrived, whatever its "ret" (the view model has already shown a refusal
// and stored the user on success); the failure block gets the transport error, or none when
// an input check failed. The view model connects itself with QLUIManager::setOperations.
class QLLoginOperations {
public:
    using Success = std::function<void(const Value& answer)>;
    using Failure = std::function<void(const host::UrlError* error)>;
    using Outcome = std::function<void(bool succeeded)>;

    virtual ~QLLoginOperations() = default;

    virtual void VMLoginWithToken(const std::string& token, Success success, Failure failure) = 0;
    virtual void vm_preTakeNum(Outcome outcome) = 0;
    // Presents the carrier's page and logs in with its token.
    virtual void vm_sendPhoneTokenToService(Success success, Failure failure) = 0;
    virtual void VMapplyDeleteAccountWithIsDelete(bool isDelete, Success success, Failure failure) = 0;
    virtual void VMLogOut() = 0;
    virtual void VMGetCaptchaByPhoneNum(const std::string& phone, int32_t action, Success success,
                                        Failure failure) = 0;
    virtual void VMLoginWithAcount(const std::string& account, const std::string& password,
                                   const std::string& smsCode, int32_t loginType, int32_t phoneLoginType,
                                   Success success, Failure failure) = 0;
};

}  // namespace sdk
}  // namespace kite
