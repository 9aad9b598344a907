#pragma once

#include <string>

namespace kite {
namespace sdk {

// One login-history record.
struct QLLoginInfo {
    std::string type;
    std::string account;
    std::string pwd;
    double currntTime = 0;
};

}  // namespace sdk
}  // namespace kite
