/*
 * Stores the pending order of each product in one SQLite table, at most one row per product. The
 * public operations take _queue and then work through prepare, run and select, which expect the
 * lock to be held already. loadTbInfo has to succeed first: until then reads give an empty list
 * and writes do nothing. Failures are logged and not reported to the caller.
 */
#include "publisher-sdk/purchase/AppleOrderDB_Purchasing.h"

#include <sqlite3.h>

#include <filesystem>

#include "foundation/files/FileUtils.h"
#include "foundation/files/FileUtilsLinux.h"
#include "host/app/SystemLog.h"

namespace kite {
namespace sdk {

namespace {

// The column order here is the field order of ApplePurchasingItem, which select relies on when it
// fills an item.
constexpr const char* kSelectOne = "select productId, money, orderId from QLAppleOrderTBPurchasing where productId = ?";
constexpr const char* kSelectAll = "select productId, money, orderId from QLAppleOrderTBPurchasing";
constexpr const char* kUpdate = "update QLAppleOrderTBPurchasing set money = ?, orderId = ? where productId = ?";
constexpr const char* kInsert = "insert into QLAppleOrderTBPurchasing (money, orderId, productId) values (?, ?, ?)";
constexpr const char* kDelete = "delete from QLAppleOrderTBPurchasing where productId = ?";

// A NULL column comes back as a null pointer, from which a std::string must not be built, so it
// becomes "".
std::string columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text == nullptr ? std::string() : reinterpret_cast<const char*>(text);
}

}  // namespace

AppleOrderDB_Purchasing& AppleOrderDB_Purchasing::shareInstance() {
    static AppleOrderDB_Purchasing table;
    return table;
}

AppleOrderDB_Purchasing::~AppleOrderDB_Purchasing() { close(); }

void AppleOrderDB_Purchasing::setFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(_queue);
    _folder = folder;
}

std::string AppleOrderDB_Purchasing::filePath() const {
    std::string folder = _folder;
    if (folder.empty()) folder = FileUtilsLinux::getDocumentsDirectory();
    return (std::filesystem::path(folder) / kFileName).string();
}

void AppleOrderDB_Purchasing::loadTbInfo() {
    std::lock_guard<std::mutex> lock(_queue);
    if (_db != nullptr) return;
    const std::string path = filePath();
    // SQLite usually hands out a handle even when opening fails, so it is closed here too. The log
    // line comes first because it reads the error text from that handle.
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(_db, kCreateStatement, nullptr, nullptr, nullptr) != SQLITE_OK) {
        logFailure("open the pending-purchase table");
        sqlite3_close(_db);
        _db = nullptr;
    }
}

bool AppleOrderDB_Purchasing::isOpen() const {
    std::lock_guard<std::mutex> lock(_queue);
    return _db != nullptr;
}

void AppleOrderDB_Purchasing::close() {
    std::lock_guard<std::mutex> lock(_queue);
    // SQLite refuses to close a connection with unfinalized statements; run and select finalize
    // theirs before they release the lock.
    if (_db != nullptr) sqlite3_close(_db);
    _db = nullptr;
}

void AppleOrderDB_Purchasing::logFailure(const char* what) {
    host::systemLog("AppleOrderDB_Purchasing: could not %s: %s", what,
                    _db != nullptr ? sqlite3_errmsg(_db) : "no database");
}

sqlite3_stmt* AppleOrderDB_Purchasing::prepare(const char* text, const std::vector<std::string>& values) {
    if (_db == nullptr) return nullptr;
    sqlite3_stmt* statement = nullptr;
    bool ready = sqlite3_prepare_v2(_db, text, -1, &statement, nullptr) == SQLITE_OK;
    for (size_t i = 0; ready && i < values.size(); ++i) {
        // SQLite numbers parameters from 1, so values[0] binds to the first "?". SQLITE_TRANSIENT
        // makes SQLite take its own copy, so the strings need not outlive this call.
        ready = sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT) ==
                SQLITE_OK;
    }
    if (ready) return statement;
    logFailure("prepare a statement of the pending-purchase table");
    // Finalizing a null statement does nothing, so this also serves the case where the preparation
    // itself failed.
    sqlite3_finalize(statement);
    return nullptr;
}

bool AppleOrderDB_Purchasing::run(const char* text, const std::vector<std::string>& values) {
    sqlite3_stmt* statement = prepare(text, values);
    if (statement == nullptr) return false;
    // A write returns no rows, so success is SQLITE_DONE at the first step.
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    if (!done) logFailure("write the pending-purchase table");
    sqlite3_finalize(statement);
    return done;
}

std::vector<ApplePurchasingItem> AppleOrderDB_Purchasing::select(const char* text,
                                                                 const std::vector<std::string>& values) {
    std::vector<ApplePurchasingItem> items;
    sqlite3_stmt* statement = prepare(text, values);
    if (statement == nullptr) return items;
    int step = sqlite3_step(statement);
    for (; step == SQLITE_ROW; step = sqlite3_step(statement)) {
        items.push_back(ApplePurchasingItem{columnText(statement, 0), columnText(statement, 1), columnText(statement, 2)});
    }
    // A read that breaks off midway is logged, and the rows read so far are still returned.
    if (step != SQLITE_DONE) logFailure("read the pending-purchase table");
    sqlite3_finalize(statement);
    return items;
}

void AppleOrderDB_Purchasing::savePurchasingInfoFromDBWith(const ApplePurchasingItem& item) {
    std::lock_guard<std::mutex> lock(_queue);
    // The look-up and the write share one lock, so no other caller can insert the same product in
    // between and break the unique productId. A second order for a product replaces the money and
    // orderId of its row.
    if (!select(kSelectOne, {item.productId}).empty()) {
        run(kUpdate, {item.money, item.orderId, item.productId});
    } else {
        run(kInsert, {item.money, item.orderId, item.productId});
    }
}

std::vector<ApplePurchasingItem> AppleOrderDB_Purchasing::getPurchasingInfoFromDBWith(const std::string& productId) {
    std::lock_guard<std::mutex> lock(_queue);
    if (productId.empty()) return {};
    return select(kSelectOne, {productId});
}

std::vector<ApplePurchasingItem> AppleOrderDB_Purchasing::getAllPurchasingInfoFromDB() {
    std::lock_guard<std::mutex> lock(_queue);
    return select(kSelectAll, {});
}

void AppleOrderDB_Purchasing::deletePurchaingInfoFromDBWith(const std::string& productId) {
    std::lock_guard<std::mutex> lock(_queue);
    if (!productId.empty()) run(kDelete, {productId});
}

}  // namespace sdk
}  // namespace kite
