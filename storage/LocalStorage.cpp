#include "storage/LocalStorage.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>

namespace {

// SQLite's codes of a statement that produced a row and of one that finished.
constexpr int kRow = SQLITE_ROW;
constexpr int kDone = SQLITE_DONE;

struct Store {
    bool initialized = false;
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* clear = nullptr;
    sqlite3_stmt* keyList = nullptr;
    sqlite3_stmt* count = nullptr;
};

Store& store() {
    static Store instance;
    return instance;
}

void report(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// An operation whose combined code is none of these failed.
bool succeeded(int code) { return code == SQLITE_OK || code == kDone; }
bool succeededReading(int code) { return code == SQLITE_OK || code == kRow || code == kDone; }

// Bound with its length, so text holding a NUL character is stored whole.
int bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    if (statement == nullptr) return SQLITE_MISUSE;
    if (text.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A store that could not prepare its statements refuses every call instead of handing
// SQLite a null statement.
int step(sqlite3_stmt* statement) { return statement != nullptr ? sqlite3_step(statement) : SQLITE_MISUSE; }
int reset(sqlite3_stmt* statement) { return statement != nullptr ? sqlite3_reset(statement) : SQLITE_MISUSE; }

// Column 0 of the current row as text, when it holds any.
bool readText(sqlite3_stmt* statement, std::string* out) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    if (text == nullptr) return false;
    out->assign(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
    return true;
}

// A reading statement is reset as soon as its row is copied: one left on a row keeps its
// read lock on the file between calls, which would stop any other connection to the
// database (a backup, a second process) from writing.
void finishReading(sqlite3_stmt* statement) {
    if (statement != nullptr) sqlite3_reset(statement);
}

int prepare(sqlite3* db, const char* sql, sqlite3_stmt** statement) {
    return sqlite3_prepare_v2(db, sql, -1, statement, nullptr);
}

int createTable(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int code = prepare(db, "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY,value TEXT);", &statement);
    code |= step(statement);
    code |= sqlite3_finalize(statement);
    return code;
}

// Each commit reaches the disk before the write returns, whatever the library's default.
void syncEveryCommit(sqlite3* db) { sqlite3_exec(db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr); }

int prepareStatements(Store& s) {
    int code = prepare(s.db, "SELECT value FROM data WHERE key=?;", &s.select);
    code |= prepare(s.db, "REPLACE INTO data (key, value) VALUES (?,?);", &s.insert);
    code |= prepare(s.db, "DELETE FROM data WHERE key=?;", &s.remove);
    code |= prepare(s.db, "DELETE FROM data;", &s.clear);
    code |= prepare(s.db, "SELECT key FROM data ORDER BY ROWID ASC;", &s.keyList);
    code |= prepare(s.db, "SELECT COUNT(*) FROM data;", &s.count);
    return code;
}

void finalizeStatements(Store& s) {
    for (sqlite3_stmt** statement : {&s.select, &s.insert, &s.remove, &s.clear, &s.keyList, &s.count}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
}

// Steps a writing statement with its bound values and resets it.
void runWrite(sqlite3_stmt* statement, int bindCode, const char* errorLine) {
    int code = bindCode;
    code |= step(statement);
    code |= reset(statement);
    if (!succeeded(code)) report(errorLine);
}

}  // namespace

void localStorageInit(const std::string& fullPath) {
    Store& s = store();
    if (s.initialized) return;
    const std::string file = fullPath.empty() ? ":memory:" : fullPath;
    int code = sqlite3_open(file.c_str(), &s.db);
    if (code == SQLITE_OK) syncEveryCommit(s.db);
    if (!succeeded(createTable(s.db))) report("Error in CREATE TABLE");
    code |= prepareStatements(s);
    if (code != SQLITE_OK) report("Error initializing DB");
    s.initialized = true;
}

void localStorageFree() {
    Store& s = store();
    if (!s.initialized) return;
    finalizeStatements(s);
    sqlite3_close_v2(s.db);
    s.db = nullptr;
    s.initialized = false;
}

void localStorageSetItem(const std::string& key, const std::string& value) {
    Store& s = store();
    const int bindCode = bindText(s.insert, 1, key) | bindText(s.insert, 2, value);
    runWrite(s.insert, bindCode, "Error in localStorage.setItem()");
}

bool localStorageGetItem(const std::string& key, std::string* out) {
    Store& s = store();
    int code = reset(s.select);
    code |= bindText(s.select, 1, key);
    code |= step(s.select);
    if (!succeededReading(code)) {
        finishReading(s.select);
        report("Error in localStorage.getItem()");
        return false;
    }
    const bool found = code == kRow && readText(s.select, out);
    finishReading(s.select);
    return found;
}

void localStorageRemoveItem(const std::string& key) {
    Store& s = store();
    runWrite(s.remove, bindText(s.remove, 1, key), "Error in localStorage.removeItem()");
}

void localStorageClear() { runWrite(store().clear, SQLITE_OK, "Error in localStorage.clear()"); }

void localStorageGetKey(int index, std::string* out) {
    if (index < 0) {
        report("Error in input localStorage index Less than zero");
        return;
    }
    Store& s = store();
    int code = reset(s.keyList);
    code |= step(s.keyList);
    while (code == kRow && index > 0) {
        code = step(s.keyList) | kRow;
        --index;
    }
    if (code == kRow) {
        readText(s.keyList, out);
    } else if (!succeeded(code)) {
        report("Error in localStorage.key(n)");
    }
    finishReading(s.keyList);
}

void localStorageGetLength(int* out) {
    Store& s = store();
    int code = reset(s.count);
    code |= step(s.count);
    if (succeededReading(code)) {
        *out = sqlite3_column_int(s.count, 0);
    } else {
        report("Error in localStorage.length");
        *out = 0;
    }
    finishReading(s.count);
}
