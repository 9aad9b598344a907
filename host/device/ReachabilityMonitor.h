#pragma once

#include <functional>
#include <mutex>
#include <optional>

namespace kite {
namespace host {

// The network reachability monitor: the current status and a block told every change.
// Its start status is the player's (--network) or else the machine's, as reachability
// reads it; events of the player change it afterwards. Any thread; the block runs on the
// thread that changes the status.
class ReachabilityMonitor {
public:
    enum class Status { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };
    using StatusBlock = std::function<void(Status)>;

    static ReachabilityMonitor& getShared();

    void setStatusBlock(StatusBlock block);
    // Learns the start status and tells the block; Unknown until then.
    void startMonitoring();
    void stopMonitoring();
    Status getStatus() const;

    // The start status in place of the machine's; none: the machine's.
    void setStartStatus(std::optional<Status> status);
    // The network changed (an event of the player).
    void changeStatus(Status status);

    // "none", "wwan", "wifi"; none for any other text.
    static std::optional<Status> statusFromName(const std::string& name);

private:
    ReachabilityMonitor() = default;
    static Status machineStatus();
    static void describeNetwork(std::optional<Status> status);
    void tell(Status status);

    mutable std::mutex _mutex;
    StatusBlock _block;
    bool _monitoring = false;
    Status _status = Status::Unknown;
    std::optional<Status> _startStatus;
};

}  // namespace host
}  // namespace kite
