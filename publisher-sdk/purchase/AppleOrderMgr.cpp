/*
 * Takes a store purchase from the server's order to the accepted receipt. requestIAPWithOrderInfo
 * asks the store for the product, the answer adds a payment carrying the order id, and the
 * observer then brings the transactions, whose order is found by orderOf. A purchased one has its
 * receipt uploaded and is finished after the server accepts it. loadConfig must have run, since it
 * opens the table and registers the observer. The shared state is the current order and
 * isPurchasing, which getAppleOrder of the view model uses as its gate.
 */
#include "publisher-sdk/purchase/AppleOrderMgr.h"

#include <fstream>
#include <sstream>

#include "foundation/Base64.h"
#include "foundation/Scheduler.h"
#include "host/app/HostTimers.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "publisher-sdk/facade/QuillanePort.h"
#include "publisher-sdk/network/QLLogMgr.h"
#include "publisher-sdk/network/QLNetBusiness.h"
#include "publisher-sdk/purchase/AppleOrderDB_Purchasing.h"
#include "publisher-sdk/view/QLLanguage.h"
#include "publisher-sdk/widget/QLProgressHUDCategory.h"

namespace kite {
namespace sdk {

namespace {

using host::PaymentQueue;
using host::PaymentTransaction;

// Without a main scheduler the block runs at once on the calling thread, so it is never dropped.
void onMain(std::function<void()> block) {
    std::shared_ptr<Scheduler> scheduler = host::UrlSessionConfiguration::getMainScheduler();
    if (scheduler) {
        scheduler->performInMainThread(std::move(block));
    } else {
        block();
    }
}

void showText(const char* key) { QLProgressHUDCategory::showMessage(QLLanguage::text(key)); }

void logPay(const char* event, const std::string& orderId, const std::string& info) {
    QLLogMgr::logPayEvent(event, orderId, info, [](const Value&) {}, [](const host::UrlError*) {});
}

// A file that cannot be opened yields no bytes; disposePurchasedOrder tests for an empty receipt.
std::string readReceipt(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string data = bytes.str();
    return base64Encode(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

// An answer that is no map or lacks "ret" counts as a refusal, so its transaction is not finished.
bool isAccepted(const Value& answer) {
    if (answer.getType() != Value::Type::MAP) return false;
    auto ret = answer.getMap().find("ret");
    return ret != answer.getMap().end() && ret->second.toInt() == 0;
}

}  // namespace

// Holds no state and passes the store's calls to the single manager, so reset can drop it and
// loadConfig can make a new one.
class AppleOrderMgr::StoreObserver : public host::PaymentTransactionObserver {
public:
    void paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions) override {
        AppleOrderMgr::shareInstance().paymentQueueUpdatedTransactions(transactions);
    }
};

AppleOrderMgr& AppleOrderMgr::shareInstance() {
    static AppleOrderMgr manager;
    return manager;
}

void AppleOrderMgr::reset() {
    // The observer leaves the queue before its pointer is released, as the queue is given the raw
    // pointer to find it.
    if (_observer) PaymentQueue::getDefault().removeTransactionObserver(_observer.get());
    _observer.reset();
    _hasOrder = false;
    g_orderInfo = ApplePurchasingItem();
    isPurchasing = false;
}

void AppleOrderMgr::loadConfig() {
    // A login clears a purchase that never reached its end, which would otherwise keep
    // getAppleOrder returning early.
    isPurchasing = false;
    AppleOrderDB_Purchasing::shareInstance().loadTbInfo();
    // Logins repeat; a second registration would hear every transaction twice.
    if (_observer) return;
    _observer = std::make_shared<StoreObserver>();
    PaymentQueue::getDefault().addTransactionObserver(_observer);
}

void AppleOrderMgr::requestIAPWithOrderInfo(const QLOrderInfo& order, const std::string& orderId) {
    if (order.productID.empty()) {
        // getAppleOrder set the flag before it asked for the order, so it must be cleared here or
        // no later purchase could start.
        isPurchasing = false;
        return;
    }
    g_orderInfo = ApplePurchasingItem{order.productID, order.money, orderId};
    _hasOrder = true;
    QLProgressHUDCategory::showActivityMessage(QLLanguage::text("创建订单中..."));
    isPurchasing = true;
    // A failed request ends like an empty answer: the flow expects an end either way.
    // The answer carries the order it was asked for: another order may have begun meanwhile.
    const ApplePurchasingItem requested = g_orderInfo;
    // The order is captured by value, and onMain takes the handling to the main thread, where the
    // HUD and the manager's fields are used.
    PaymentQueue::getDefault().requestProducts({order.productID}, [requested](const std::vector<host::StoreProduct>& products, bool failed) {
        const std::vector<host::StoreProduct> answered = failed ? std::vector<host::StoreProduct>() : products;
        onMain([answered, requested] { AppleOrderMgr::shareInstance().productsRequestDidReceiveResponse(answered, requested); });
    });
}

void AppleOrderMgr::productsRequestDidReceiveResponse(const std::vector<host::StoreProduct>& products,
                                                      const ApplePurchasingItem& order) {
    if (products.empty()) {
        isPurchasing = false;
        QLProgressHUDCategory::hideHUD();
        showText("无法获取产品信息,购买失败");
        return;
    }
    // The payment carries the order it was asked for, so a later delivery is tied to it
    // whatever was ordered since.
    for (const host::StoreProduct& product : products) {
        PaymentQueue::getDefault().addPayment(product.productIdentifier, order.orderId);
    }
}

// The id carried by the payment wins over the table. Suppose the table has order A for the product
// and the payment carries B: if B is the current order, g_orderInfo is returned, otherwise an item
// with id B and the money of the row. Without a carried id the row is used, and without a row the
// item is empty.
ApplePurchasingItem AppleOrderMgr::orderOf(const PaymentTransaction& transaction) {
    std::vector<ApplePurchasingItem> rows =
        AppleOrderDB_Purchasing::shareInstance().getPurchasingInfoFromDBWith(transaction.productIdentifier);
    ApplePurchasingItem order = rows.empty() ? ApplePurchasingItem() : rows.front();
    if (transaction.applicationUsername.empty()) return order;
    if (_hasOrder && g_orderInfo.orderId == transaction.applicationUsername) return g_orderInfo;
    if (order.orderId != transaction.applicationUsername) {
        order = ApplePurchasingItem{transaction.productIdentifier, order.money, transaction.applicationUsername};
    }
    return order;
}

void AppleOrderMgr::paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions) {
    QLProgressHUDCategory::hideHUD();
    for (const PaymentTransaction& transaction : transactions) {
        // The game hears of each state before it is acted on, so before the transaction is
        // finished.
        notificationGameWithPayStatus(transaction);
        switch (transaction.transactionState) {
            case PaymentTransaction::kPurchasing:
                QLProgressHUDCategory::showActivityMessage(QLLanguage::text("正在拉起内购..."));
                // The row is written while the payment is still under way, so a delivery after a
                // restart can find its order. A transaction for another product than the current
                // one leaves the table untouched.
                if (_hasOrder && g_orderInfo.productId == transaction.productIdentifier) {
                    AppleOrderDB_Purchasing::shareInstance().savePurchasingInfoFromDBWith(orderOf(transaction));
                }
                break;
            case PaymentTransaction::kPurchased:
                isPurchasing = false;
                disposePurchasedOrder(transaction);
                break;
            default:
                isPurchasing = false;
                PaymentQueue::getDefault().finishTransaction(transaction.transactionIdentifier);
                break;
        }
    }
}

void AppleOrderMgr::notificationGameWithPayStatus(const PaymentTransaction& transaction) {
    const std::string orderId = orderOf(transaction).orderId;
    std::shared_ptr<QuillaneDelegate> delegate = QuillanePort::instance()->getDelegate();
    // A transaction with no known order is not reported, since the game could not match it to
    // anything.
    if (!orderId.empty() && delegate) delegate->QLPayProductWithOrderId(orderId, transaction.transactionState);
}

// Whatever goes wrong before the server's acceptance leaves the transaction unfinished:
// the store delivers it again after the next login, and the player keeps what was paid for.
void AppleOrderMgr::disposePurchasedOrder(const PaymentTransaction& transaction) {
    const ApplePurchasingItem order = orderOf(transaction);
    if (order.orderId.empty()) {
        logPay("wren_pay_apple_suc", transaction.transactionIdentifier, "订单号丢失");
        showText("订单ID异常,请联系客服");
        return;
    }
    logPay("wren_pay_apple_suc", order.orderId, "app扣款成功");
    // The receipt is read anew for each purchased transaction, from the path the queue gives at
    // that moment.
    const std::string receipt = readReceipt(PaymentQueue::getDefault().getReceiptPath());
    if (receipt.empty()) {
        logPay("wren_pay_apple_receipt_fail", order.orderId, "票据为空");
        showText("订单凭证异常,请联系客服");
        return;
    }
    uploadReceipt(transaction, receipt, order, true);
}

// Sends the receipt, and after a refusal or a transport failure once more kRetrySeconds later. The
// second call passes retry as false, so one delivery causes at most two uploads: one now and one 3
// seconds on. The blocks hold copies because the caller's references are gone by then.
void AppleOrderMgr::uploadReceipt(const PaymentTransaction& transaction, const std::string& receipt,
                                  const ApplePurchasingItem& order, bool retry) {
    const std::string transactionId = transaction.transactionIdentifier;
    auto again = [transaction, receipt, order, retry] {
        if (!retry) return;
        host::HostTimers::getMain().schedule(kRetrySeconds, [transaction, receipt, order] {
            AppleOrderMgr::shareInstance().uploadReceipt(transaction, receipt, order, false);
        });
    };
    QLNetBusiness::sendAppleRecieptWith(
        order.orderId, receipt, transactionId, order.money,
        [transactionId, again](const Value& answer) {
            if (isAccepted(answer)) {
                PaymentQueue::getDefault().finishTransaction(transactionId);
            } else {
                again();
            }
        },
        [again](const host::UrlError*) { again(); });
}

// Ids count up before use, so the first is 1 and does not equal kInvalidBackgroundTask, 0. Going
// to the background, back and out again gives backTask 1, 0, 2.
void AppleOrderMgr::applicationDidEnterBackgroundAndCheckOrder() { backTask = ++_lastTask; }

void AppleOrderMgr::applicationWillEnterForegroundAndCheckOrder() { backTask = kInvalidBackgroundTask; }

}  // namespace sdk
}  // namespace kite
