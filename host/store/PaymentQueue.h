#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/BackgroundThreads.h"
#include "foundation/ThreadGroup.h"

namespace kite {
namespace host {

class Window;

// One transaction of the store; states as the store numbers them.
struct PaymentTransaction {
    enum State : int { kPurchasing = 0, kPurchased = 1, kFailed = 2, kRestored = 3, kDeferred = 4 };
    static constexpr int kPaymentCancelled = 2;

    std::string transactionIdentifier;
    std::string productIdentifier;
    // What the application attached to the payment (the SDK's order id).
    std::string applicationUsername;
    int transactionState = kPurchasing;
    int errorCode = 0;
    std::string purchaseDate;
};

struct StoreProduct {
    std::string productIdentifier;
    std::string localizedTitle;
    std::string price;
};

class PaymentTransactionObserver {
public:
    virtual ~PaymentTransactionObserver() = default;
    virtual void paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions) = 0;
};

// Stands in for the store's default payment queue. Products come from the game folder's
// settings; adding a payment shows a sheet whose "Buy" purchases and whose "Cancel" fails
// with the cancelled code. Every unfinished transaction is written to the writable folder
// and synced before it is delivered, so the next observer to register hears it again, also
// after a crash. A purchase appends to the receipt file, signed with the receipt key.
class PaymentQueue {
public:
    static constexpr const char* kTransactionsFile = "StoreTransactions.json";
    static constexpr const char* kReceiptFile = "StoreReceipt.json";
    // The receipt key is a setting ("store" "receiptKey"); this one only serves a game folder without it.
    static constexpr const char* kDefaultReceiptKey = "kite-store-receipt-key";
    using ProductsAnswer = std::function<void(const std::vector<StoreProduct>& products, bool failed)>;

    static PaymentQueue& getDefault();

    void setProducts(std::vector<StoreProduct> products);
    void setReceiptKey(const std::string& key);
    // The folder of the transactions and the receipt; by default the writable folder.
    void setFolder(const std::string& folder);
    std::string getReceiptPath() const;

    // Answers on a worker thread.
    void requestProducts(const std::vector<std::string>& identifiers, ProductsAnswer answer);
    // Delivers the unfinished transactions to the observer, on the main thread.
    void addTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer);
    void removeTransactionObserver(const PaymentTransactionObserver* observer);
    void addPayment(const std::string& productIdentifier, const std::string& applicationUsername);
    void finishTransaction(const std::string& transactionIdentifier);
    std::vector<PaymentTransaction> getTransactions();

    // Forgets the in-memory state (a new launch, for tests); the files stay.
    void reset();

private:
    PaymentQueue() = default;
    void answerSheet(const std::shared_ptr<Window>& sheet, const PaymentTransaction& transaction, bool buy);
    void showSheet(const PaymentTransaction& transaction);
    void update(const PaymentTransaction& transaction);
    void deliver(std::vector<PaymentTransaction> transactions);
    void load();
    bool save();
    void appendToReceipt(const PaymentTransaction& transaction);
    std::string pathOf(const char* name) const;

    std::recursive_mutex _mutex;
    std::vector<StoreProduct> _products;
    std::string _receiptKey = kDefaultReceiptKey;
    std::string _folder;
    bool _loaded = false;
    std::vector<PaymentTransaction> _transactions;
    std::vector<std::weak_ptr<PaymentTransactionObserver>> _observers;
    // The sheets on the screen, one for each payment not answered yet.
    std::vector<std::shared_ptr<Window>> _sheets;
    // The products' answers, joined before the queue goes and when the runtime ends.
    ThreadGroup _answers{"store answers"};
    BackgroundThreads::Listing _listing{[this] { _answers.joinAll(); }};
};

}  // namespace host
}  // namespace kite
