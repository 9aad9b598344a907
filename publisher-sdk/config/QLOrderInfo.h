#pragma once

#include <string>

namespace kite {
namespace sdk {

// One order as the game describes it.
struct QLOrderInfo {
    std::string cpOrderID;
    std::string extension;
    std::string gameCallbackUrl;
    std::string money;
    std::string productID;
    std::string serverID;
    std::string serverName;
    std::string roleID;
    std::string roleName;
    std::string productName;
    std::string productDesc;
    std::string cpProductID;
};

}  // namespace sdk
}  // namespace kite
