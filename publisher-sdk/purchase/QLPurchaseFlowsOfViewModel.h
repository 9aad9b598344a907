#pragma once

#include "publisher-sdk/facade/QLPurchaseFlows.h"

namespace kite {
namespace sdk {

// The facade's purchases through the view model and the store purchase manager.
class QLPurchaseFlowsOfViewModel : public QLPurchaseFlows {
public:
    void VMBuy(const QLOrderInfo& order) override;
    void VNBuyHFive(const QLOrderInfo& order) override;
    void applicationDidEnterBackgroundAndCheckOrder() override;
    void applicationWillEnterForegroundAndCheckOrder() override;
};

}  // namespace sdk
}  // namespace kite
