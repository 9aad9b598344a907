#pragma once

#include <cstdint>
#include <string>

#include "publisher-sdk/config/QLOrderInfo.h"
#include "publisher-sdk/purchase/ApplePurchasingItem.h"

namespace kite {
namespace sdk {

// The store purchase of one order at a time: it keeps the order being bought, records it in
// the pending-purchase table and follows the store's transactions.
class AppleOrderMgr {
public:
    static constexpr uint64_t kInvalidBackgroundTask = 0;

    static AppleOrderMgr& shareInstance();

    // After every login: the table is opened and the manager observes the store, once.
    void loadConfig();
    void requestIAPWithOrderInfo(const QLOrderInfo& order, const std::string& orderId);

    bool isPurchasing = false;
    uint64_t backTask = kInvalidBackgroundTask;
    ApplePurchasingItem g_orderInfo;
    bool hasOrder = false;

    void applicationDidEnterBackgroundAndCheckOrder();
    void applicationWillEnterForegroundAndCheckOrder();

private:
    bool _observing = false;
    uint64_t _lastTask = kInvalidBackgroundTask;
};

}  // namespace sdk
}  // namespace kite
