#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/Ref.h"

struct sockaddr;

namespace kite {

namespace host {
class NetworkReachability;
}

// Whether the internet can be reached, and over which kind of link.
class Reachability : public Ref {
public:
    enum class NetworkStatus : int32_t { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };
    using ReachabilityCallback = std::function<void(Reachability&, NetworkStatus)>;

    // Both autoreleased; null when the platform gives no reachability reference.
    static Reachability* createForInternetConnection();
    static Reachability* createWithAddress(const sockaddr* address);

    ~Reachability() override;

    NetworkStatus getCurrentReachabilityStatus() const;
    // The status the platform's flags mean.
    static NetworkStatus statusFromFlags(uint32_t flags);

private:
    explicit Reachability(std::shared_ptr<host::NetworkReachability> reference);

    ReachabilityCallback _callback;
    bool _localWiFi = false;
    std::shared_ptr<host::NetworkReachability> _reachabilityReference;
};

}  // namespace kite
