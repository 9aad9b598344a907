/*
 * Answers whether the network is reachable, from an override when one is set and otherwise from
 * the machine's interfaces. The override is shared by all instances and guarded by one mutex. An
 * instance keeps nothing of its address, so the answer is the same for every address.
 */
#include "host/device/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <mutex>

namespace kite {
namespace host {

namespace {
// Set from the main thread while reachability is read from any.
std::mutex& overrideMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<uint32_t>& flagsOverride() {
    static std::optional<uint32_t> flags;
    return flags;
}
}  // namespace

std::shared_ptr<NetworkReachability> NetworkReachability::createWithAddress(const sockaddr* address) {
    if (address == nullptr) return nullptr;
    return std::shared_ptr<NetworkReachability>(new NetworkReachability());
}

bool NetworkReachability::getFlags(uint32_t& flags) const {
    {
        // The lock covers only the override; the interface scan below runs without it.
        std::lock_guard<std::mutex> lock(overrideMutex());
        if (flagsOverride()) {
            flags = *flagsOverride();
            return true;
        }
    }
    return readInterfaceFlags(flags);
}

void NetworkReachability::setFlagsOverride(std::optional<uint32_t> flags) {
    std::lock_guard<std::mutex> lock(overrideMutex());
    flagsOverride() = flags;
}

bool NetworkReachability::readInterfaceFlags(uint32_t& flags) {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return false;
    // Cleared only once the list was read, so a failed read leaves the caller's value untouched.
    flags = 0;
    for (ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
        // getifaddrs can list an interface without an address.
        if (entry->ifa_addr == nullptr) continue;
        const int family = entry->ifa_addr->sa_family;
        const bool up = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0;
        const bool loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        // One matching entry is enough, and later entries never clear the flag.
        if (up && !loopback && (family == AF_INET || family == AF_INET6)) flags = kReachable;
    }
    freeifaddrs(interfaces);
    return true;
}

}  // namespace host
}  // namespace kite
