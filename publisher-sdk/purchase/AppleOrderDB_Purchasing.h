#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "publisher-sdk/purchase/ApplePurchasingItem.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kite {
namespace sdk {

// The order of each product being bought, kept in SQLite so that a transaction the store
// delivers again after a restart can still be tied to its order. Every access runs alone,
// one at a time, and waits for its result; every value is a bound parameter.
class AppleOrderDB_Purchasing {
public:
    static constexpr const char* kFileName = "AppleOrderDBPurchasing.sqlite";
    static constexpr const char* kCreateStatement =
        "create table if not exists QLAppleOrderTBPurchasing (num integer primary key autoincrement,money text,"
        "orderId text,productId text unique)";

    static AppleOrderDB_Purchasing& shareInstance();

    // The folder the file lives in; by default the documents directory.
    void setFolder(const std::string& folder);
    // Opens the file and makes the table, once. A file that cannot serve as the table leaves
    // it closed with a log line: purchases then go on, tied by the payment's own order id.
    void loadTbInfo();
    bool isOpen() const;
    // Closes the file; the next loadTbInfo opens it anew (a new launch, for tests).
    void close();

    void savePurchasingInfoFromDBWith(const ApplePurchasingItem& item);
    std::vector<ApplePurchasingItem> getPurchasingInfoFromDBWith(const std::string& productId);
    std::vector<ApplePurchasingItem> getAllPurchasingInfoFromDB();
    void deletePurchaingInfoFromDBWith(const std::string& productId);

    ~AppleOrderDB_Purchasing();

private:
    std::string filePath() const;
    sqlite3_stmt* prepare(const char* statement, const std::vector<std::string>& values);
    bool run(const char* statement, const std::vector<std::string>& values);
    std::vector<ApplePurchasingItem> select(const char* statement, const std::vector<std::string>& values);
    void logFailure(const char* what);

    mutable std::mutex _queue;
    sqlite3* _db = nullptr;
    std::string _folder;
};

}  // namespace sdk
}  // namespace kite
