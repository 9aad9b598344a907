/*
 * Connects the facade's purchase interface to its two workers: buying goes to QLViewUserVM, which
 * picks the payment road, and the background and foreground notices go to the shared
 * AppleOrderMgr, which keeps the background task id.
 */
#include "publisher-sdk/purchase/QLPurchaseFlowsOfViewModel.h"

#include "publisher-sdk/purchase/AppleOrderMgr.h"
#include "publisher-sdk/purchase/QLViewUserVM.h"

namespace kite {
namespace sdk {

void QLPurchaseFlowsOfViewModel::VMBuy(const QLOrderInfo& order) { QLViewUserVM::VMBuy(order); }

void QLPurchaseFlowsOfViewModel::VNBuyHFive(const QLOrderInfo& order) { QLViewUserVM::VNBuyHFive(order); }

void QLPurchaseFlowsOfViewModel::applicationDidEnterBackgroundAndCheckOrder() {
    AppleOrderMgr::shareInstance().applicationDidEnterBackgroundAndCheckOrder();
}

void QLPurchaseFlowsOfViewModel::applicationWillEnterForegroundAndCheckOrder() {
    AppleOrderMgr::shareInstance().applicationWillEnterForegroundAndCheckOrder();
}

}  // namespace sdk
}  // namespace kite
