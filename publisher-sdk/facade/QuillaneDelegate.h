#pragma once

#include <cstdint>
#include <string>

#include "foundation/Value.h"

namespace kite {
namespace sdk {

// What the SDK tells the game. Every method is optional: one a delegate leaves alone does
// nothing, and `getServiceStatus` then answers NO.
class QuillaneDelegate {
public:
    virtual ~QuillaneDelegate() = default;

    // A completed login: the server's login answer and the configured app id.
    virtual void QuillaneLoginWithResult(const ValueMap& result, const std::string& appId) {}
    virtual void QuillaneLoginOutWithResult(bool success) {}
    virtual void QuillaneUploadGameRoleWithResult(bool success) {}
    virtual void QLPayProductWithOrderId(const std::string& orderId, int64_t status) {}
    virtual void QlSDKEventType(int64_t type, const ValueMap& info) {}
    virtual void QuillaneBandPhoneSuccess(const std::string& phone) {}
    virtual void QlFeedbackMessageStatus(bool unread) {}
    // YES sends every purchase through the store.
    virtual bool getServiceStatus() { return false; }
};

}  // namespace sdk
}  // namespace kite
