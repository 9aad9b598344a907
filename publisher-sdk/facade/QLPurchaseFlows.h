#pragma once

#include "publisher-sdk/config/QLOrderInfo.h"

namespace kite {
namespace sdk {

// Purchases as the facade starts them: the account and purchase operations and the store
// purchase implement this and connect it with QuillanePort::setPurchaseFlows.
class QLPurchaseFlows {
public:
    virtual ~QLPurchaseFlows() = default;

    // Through the store or the channel's payment page.
    virtual void VMBuy(const QLOrderInfo& order) = 0;
    // Through the web payment page.
    virtual void VNBuyHFive(const QLOrderInfo& order) = 0;
    virtual void applicationDidEnterBackgroundAndCheckOrder() = 0;
    virtual void applicationWillEnterForegroundAndCheckOrder() = 0;
};

}  // namespace sdk
}  // namespace kite
