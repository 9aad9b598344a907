// A player that buys through the store's sheet and is killed before any server hears of the
// purchase: arguments are the data folder, the product, the SDK order id and a marker file
// written once the store has delivered the purchase.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/store/PaymentQueue.h"
#include "host/ui/UiDriver.h"
#include "host/ui/ViewSelector.h"
#include "host/ui/Window.h"
#include "publisher-sdk/purchase/AppleOrderDB_Purchasing.h"

namespace {

class MarkingObserver : public kite::host::PaymentTransactionObserver {
public:
    explicit MarkingObserver(std::string marker) : _marker(std::move(marker)) {}
    void paymentQueueUpdatedTransactions(const std::vector<kite::host::PaymentTransaction>& transactions) override {
        for (const auto& transaction : transactions) {
            if (transaction.transactionState == kite::host::PaymentTransaction::kPurchased) {
                // Written aside and renamed, so the test never reads the marker half written.
                const std::string written = _marker + ".part";
                std::ofstream(written) << transaction.transactionIdentifier;
                std::rename(written.c_str(), _marker.c_str());
                for (;;) pause();
            }
        }
    }

private:
    std::string _marker;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const std::string folder = argv[1];
    const std::string product = argv[2];
    const std::string orderId = argv[3];
    kite::sdk::AppleOrderDB_Purchasing& table = kite::sdk::AppleOrderDB_Purchasing::shareInstance();
    table.setFolder(folder);
    table.loadTbInfo();
    table.savePurchasingInfoFromDBWith({product, "6", orderId});
    kite::host::PaymentQueue& store = kite::host::PaymentQueue::getDefault();
    store.setFolder(folder);
    store.setProducts({{product, "60 gems", "6"}});
    auto observer = std::make_shared<MarkingObserver>(argv[4]);
    store.addTransactionObserver(observer);
    store.addPayment(product, orderId);
    auto buy = kite::host::ViewSelector::parse("UIButton[title=\"Buy\"]");
    kite::host::View* button = buy ? buy->findIn(kite::host::Window::getVisibleWindows()) : nullptr;
    if (button == nullptr || !kite::host::UiDriver::tap(*button)) return 3;
    return 4;
}
