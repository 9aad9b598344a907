/*
 * Keeps the account lists as one map per history type in the user defaults, with no cached copy in
 * memory. Saving and deleting load the whole map, change that copy and write the whole map back,
 * so a change counts only once setValue has run. Listing only reads, and erasePasswords walks both
 * known types.
 */
#include "publisher-sdk/user/QLLoginHistory.h"

#include <algorithm>
#include <utility>

#include "host/device/SystemClock.h"
#include "host/device/UserDefaults.h"

namespace kite {
namespace sdk {

namespace {

host::UserDefaults& defaults() { return host::UserDefaults::getStandard(); }

// None when the type has no history.
bool readHistory(const std::string& type, ValueMap& history) {
    const Value stored = defaults().getValue(type);
    if (stored.getType() != Value::Type::MAP) return false;
    history = stored.getMap();
    return true;
}

// An entry of the wrong shape counts as time 0, so it sorts behind entries with a real time
// instead of being dropped.
double savedAt(const Value& entry) {
    if (entry.getType() != Value::Type::VECTOR || entry.getVector().size() < 2) return 0;
    return entry.getVector()[1].toDouble();
}

}  // namespace

std::vector<std::string> QLLoginHistory::getLocalAccount(const std::string& type) {
    ValueMap history;
    if (!readHistory(type, history)) return {};
    std::vector<std::pair<double, std::string>> accounts;
    for (const auto& entry : history) accounts.emplace_back(savedAt(entry.second), entry.first);
    // Equal times fall back to the name, which keeps the order fixed: a at 100, c at 200 and b at
    // 200 come out as b, c, a.
    std::stable_sort(accounts.begin(), accounts.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::string> names;
    for (auto& account : accounts) names.push_back(std::move(account.second));
    return names;
}

std::string QLLoginHistory::getPwdFromLocal(const std::string& account, const std::string& type) { return ""; }

void QLLoginHistory::saveAccountInfo(const QLLoginInfo& info) {
    if (info.account.empty()) return;
    ValueMap history;
    // The result can be ignored: without a history the map stays empty and this save creates it.
    readHistory(info.type, history);
    ValueVector entry{Value(std::string()), Value(static_cast<int>(static_cast<int32_t>(host::SystemClock::nowSeconds())))};
    history[info.account] = Value(std::move(entry));
    defaults().setValue(info.type, Value(std::move(history)));
}

void QLLoginHistory::deleteAccountInfo(const QLLoginInfo& info) {
    ValueMap history;
    if (info.account.empty() || !readHistory(info.type, history)) return;
    if (history.erase(info.account) == 0) return;
    defaults().setValue(info.type, Value(std::move(history)));
}

void QLLoginHistory::erasePasswords() {
    for (const char* type : {kSmsHistory, kAccountHistory}) {
        ValueMap history;
        if (!readHistory(type, history)) continue;
        bool changed = false;
        for (auto& entry : history) {
            // Entries that are not a non-empty list have no password element to clear. A first
            // element that is not a string is replaced too.
            if (entry.second.getType() != Value::Type::VECTOR || entry.second.getVector().empty()) continue;
            Value& password = entry.second.getVector()[0];
            if (password.getType() == Value::Type::STRING && password.toString().empty()) continue;
            password = Value(std::string());
            changed = true;
        }
        // Writes only after a real change, so repeated runs leave the defaults untouched.
        if (changed) defaults().setValue(type, Value(std::move(history)));
    }
}

}  // namespace sdk
}  // namespace kite
