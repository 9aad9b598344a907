#pragma once

#include <cstdint>
#include <string>

namespace kite {
namespace sdk {

// One role report of the game. opType: 2, 3, 5 the game's reports; 6 the network first
// reachable; 7 after a login; 8 real-name card shown; 9 verified; 10 phone bound.
struct QLGameRole {
    int64_t opType = 0;
    std::string roleID;
    std::string roleLevel;
    std::string roleName;
    std::string serverID;
    std::string serverName;
    std::string roleMoney;
    std::string roleTime;
    std::string roleVip;
};

}  // namespace sdk
}  // namespace kite
