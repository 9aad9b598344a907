/*
 * Wraps a host reachability reference in a reference-counted object and reduces its flags to three
 * answers. The flags are read again on each status call, so one object can be kept and asked
 * repeatedly, provided its owner retains it.
 */
#include "platform/device/Reachability.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <new>

#include "host/device/NetworkReachability.h"

namespace kite {

using host::NetworkReachability;

// The all-zero IPv4 address stands for the internet in general rather than for one host.
Reachability* Reachability::createForInternetConnection() {
    sockaddr_in zeroAddress{};
    zeroAddress.sin_family = AF_INET;
    zeroAddress.sin_addr.s_addr = htonl(INADDR_ANY);
    return createWithAddress(reinterpret_cast<const sockaddr*>(&zeroAddress));
}

Reachability* Reachability::createWithAddress(const sockaddr* address) {
    std::shared_ptr<NetworkReachability> reference = NetworkReachability::createWithAddress(address);
    if (!reference) return nullptr;
    auto* reachability = new (std::nothrow) Reachability(std::move(reference));
    if (reachability == nullptr) return nullptr;
    reachability->autorelease();
    return reachability;
}

Reachability::Reachability(std::shared_ptr<NetworkReachability> reference)
    : _reachabilityReference(std::move(reference)) {}

Reachability::~Reachability() = default;

Reachability::NetworkStatus Reachability::getCurrentReachabilityStatus() const {
    uint32_t flags = 0;
    // Flags that cannot be read count as no connection.
    if (!_reachabilityReference || !_reachabilityReference->getFlags(flags)) return NetworkStatus::NotReachable;
    return statusFromFlags(flags);
}

// The order matters: a reachable mobile link answers WWAN even if a connection is still required.
// On other links, a required connection counts as WiFi only when it comes up by itself, on traffic
// or on demand, without the user stepping in.
Reachability::NetworkStatus Reachability::statusFromFlags(uint32_t flags) {
    if ((flags & NetworkReachability::kReachable) == 0) return NetworkStatus::NotReachable;
    if ((flags & NetworkReachability::kIsWWAN) != 0) return NetworkStatus::ReachableViaWWAN;
    if ((flags & NetworkReachability::kConnectionRequired) == 0) return NetworkStatus::ReachableViaWiFi;
    const bool automatic = (flags & (NetworkReachability::kConnectionOnTraffic | NetworkReachability::kConnectionOnDemand)) != 0;
    if (automatic && (flags & NetworkReachability::kInterventionRequired) == 0) return NetworkStatus::ReachableViaWiFi;
    return NetworkStatus::NotReachable;
}

}  // namespace kite
