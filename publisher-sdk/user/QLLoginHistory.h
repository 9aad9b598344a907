#pragma once

#include <string>
#include <vector>

#include "publisher-sdk/user/QLLoginInfo.h"

namespace kite {
namespace sdk {

// The accounts that logged in on this device, per history type, kept in the user
// defaults under the type: account → [password element, time of the last save]. The
// password element is always empty: no history keeps a password.
class QLLoginHistory {
public:
    static constexpr const char* kSmsHistory = "QLSmsHistoryStr";
    static constexpr const char* kAccountHistory = "QLAccountHistoryStr";

    // Most recently saved first.
    static std::vector<std::string> getLocalAccount(const std::string& type);
    // Always "": passwords are not kept, also not those earlier versions kept.
    static std::string getPwdFromLocal(const std::string& account, const std::string& type);
    static void saveAccountInfo(const QLLoginInfo& info);
    static void deleteAccountInfo(const QLLoginInfo& info);
    // Empties the password elements that earlier versions filled.
    static void erasePasswords();
};

}  // namespace sdk
}  // namespace kite
