#pragma once

#include <cstdint>
#include <memory>
#include <optional>

struct sockaddr;

namespace kite {
namespace host {

// Whether an address can be reached, as the platform's reachability flags describe it.
// On this host an address is reachable while some network interface other than the
// loopback is up and has an address; there is no cellular link.
class NetworkReachability {
public:
    static constexpr uint32_t kReachable = 0x2;
    static constexpr uint32_t kConnectionRequired = 0x4;
    static constexpr uint32_t kConnectionOnTraffic = 0x8;
    static constexpr uint32_t kInterventionRequired = 0x10;
    static constexpr uint32_t kConnectionOnDemand = 0x20;
    static constexpr uint32_t kIsWWAN = 0x40000;

    // Null for a null address.
    static std::shared_ptr<NetworkReachability> createWithAddress(const sockaddr* address);

    // False when the flags could not be read.
    bool getFlags(uint32_t& flags) const;

    // Tests and tools (the player's network setting, through the reachability monitor)
    // describe the network instead of asking the machine; none: ask it.
    static void setFlagsOverride(std::optional<uint32_t> flags);

private:
    NetworkReachability() = default;
    static bool readInterfaceFlags(uint32_t& flags);
};

}  // namespace host
}  // namespace kite
