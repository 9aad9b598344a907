#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/store/PaymentQueue.h"
#include "publisher-sdk/config/QLOrderInfo.h"
#include "publisher-sdk/purchase/ApplePurchasingItem.h"

namespace kite {
namespace sdk {

// The store purchase of one order at a time: it keeps the order being bought, records it in
// the pending-purchase table and follows the store's transactions. A purchased transaction
// is finished only once the server has accepted its receipt, so nothing paid for is lost.
class AppleOrderMgr {
public:
    static constexpr uint64_t kInvalidBackgroundTask = 0;
    static constexpr double kRetrySeconds = 3.0;

    static AppleOrderMgr& shareInstance();

    // After every login: the table is opened and the manager observes the store, once.
    void loadConfig();
    void requestIAPWithOrderInfo(const QLOrderInfo& order, const std::string& orderId);
    void productsRequestDidReceiveResponse(const std::vector<host::StoreProduct>& products,
                                           const ApplePurchasingItem& order);
    void paymentQueueUpdatedTransactions(const std::vector<host::PaymentTransaction>& transactions);
    void disposePurchasedOrder(const host::PaymentTransaction& transaction);
    void notificationGameWithPayStatus(const host::PaymentTransaction& transaction);
    void applicationDidEnterBackgroundAndCheckOrder();
    void applicationWillEnterForegroundAndCheckOrder();
    // A new launch, for tests: the store is observed again on the next loadConfig.
    void reset();

    bool isPurchasing = false;
    uint64_t backTask = kInvalidBackgroundTask;
    ApplePurchasingItem g_orderInfo;

private:
    class StoreObserver;
    // The order a transaction belongs to: the one its payment carries, else the table's.
    ApplePurchasingItem orderOf(const host::PaymentTransaction& transaction);
    void uploadReceipt(const host::PaymentTransaction& transaction, const std::string& receipt,
                       const ApplePurchasingItem& order, bool retry);

    bool _hasOrder = false;
    std::shared_ptr<StoreObserver> _observer;
    uint64_t _lastTask = kInvalidBackgroundTask;
};

}  // namespace sdk
}  // namespace kite
