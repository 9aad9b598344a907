/*
 * Tracks the network status and reports it to one block. A status given by the player is kept as
 * the start status or, while monitoring, passed on at once through tell. It is also written as the
 * flags override of NetworkReachability, so that direct readers of the flags agree with the
 * monitor.
 */
#include "host/device/ReachabilityMonitor.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

#include "host/device/NetworkReachability.h"

namespace kite {
namespace host {

ReachabilityMonitor& ReachabilityMonitor::getShared() {
    static ReachabilityMonitor monitor;
    return monitor;
}

void ReachabilityMonitor::setStatusBlock(StatusBlock block) {
    std::lock_guard<std::mutex> lock(_mutex);
    _block = std::move(block);
}

void ReachabilityMonitor::startMonitoring() {
    Status status;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A second start neither reads the status again nor calls the block.
        if (_monitoring) return;
        _monitoring = true;
        status = _startStatus ? *_startStatus : machineStatus();
    }
    tell(status);
}

void ReachabilityMonitor::stopMonitoring() {
    std::lock_guard<std::mutex> lock(_mutex);
    // The block is not called here, and the start status stays for the next start.
    _monitoring = false;
    _status = Status::Unknown;
}

ReachabilityMonitor::Status ReachabilityMonitor::getStatus() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _status;
}

void ReachabilityMonitor::setStartStatus(std::optional<Status> status) {
    // Done before taking the lock, as the override has a mutex of its own.
    describeNetwork(status);
    std::lock_guard<std::mutex> lock(_mutex);
    _startStatus = status;
}

void ReachabilityMonitor::changeStatus(Status status) {
    describeNetwork(status);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Before monitoring starts, the change only moves where it will start.
        if (!_monitoring) {
            // This holds after a stop too: a change to wifi while stopped is what the next start
            // reports.
            _startStatus = status;
            return;
        }
    }
    tell(status);
}

void ReachabilityMonitor::tell(Status status) {
    StatusBlock block;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _status = status;
        // The block is copied under the lock and called after it is released, so it may call
        // getStatus or setStatusBlock without deadlocking on this mutex.
        block = _block;
    }
    if (block) block(status);
}

std::optional<ReachabilityMonitor::Status> ReachabilityMonitor::statusFromName(const std::string& name) {
    if (name == "none") return Status::NotReachable;
    if (name == "wwan") return Status::ReachableViaWWAN;
    if (name == "wifi") return Status::ReachableViaWiFi;
    return std::nullopt;
}

// Every other reader of reachability (the device's network type, the SDK's) sees the
// network the monitor was given, not the machine's interfaces.
void ReachabilityMonitor::describeNetwork(std::optional<Status> status) {
    // No status and Unknown both remove the override, which hands readers back to the machine's
    // interfaces.
    if (!status || *status == Status::Unknown) {
        NetworkReachability::setFlagsOverride(std::nullopt);
    } else if (*status == Status::NotReachable) {
        NetworkReachability::setFlagsOverride(0);
    } else if (*status == Status::ReachableViaWWAN) {
        NetworkReachability::setFlagsOverride(NetworkReachability::kReachable | NetworkReachability::kIsWWAN);
    } else {
        NetworkReachability::setFlagsOverride(NetworkReachability::kReachable);
    }
}

// The zero address only satisfies the null check. The interface scan never sets kIsWWAN, so
// without an override the result is wifi, not reachable, or Unknown when the flags cannot be read.
ReachabilityMonitor::Status ReachabilityMonitor::machineStatus() {
    sockaddr_in zeroAddress{};
    zeroAddress.sin_family = AF_INET;
    auto reachability = NetworkReachability::createWithAddress(reinterpret_cast<const sockaddr*>(&zeroAddress));
    uint32_t flags = 0;
    if (!reachability || !reachability->getFlags(flags)) return Status::Unknown;
    if ((flags & NetworkReachability::kReachable) == 0) return Status::NotReachable;
    return (flags & NetworkReachability::kIsWWAN) != 0 ? Status::ReachableViaWWAN : Status::ReachableViaWiFi;
}

}  // namespace host
}  // namespace kite
