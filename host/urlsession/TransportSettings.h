#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace kite {
namespace host {

// Process settings of every URL session: trust anchors added to the system's, the most a
// response held in memory may decode to, and a host table that answers name look-ups itself. While the table holds a name, every other
// non-numeric name fails at once as "cannot find host", so no name query leaves the
// machine. Any thread.
class TransportSettings {
public:
    static constexpr uint64_t kDefaultMaxResponseBytes = 256ull * 1024 * 1024;

    static TransportSettings& getShared();

    // Bytes a body kept in memory (an HTTP client answer, a data task's) may reach once
    // decoded; past it the exchange fails. Read when an exchange starts.
    void setMaxResponseBytes(uint64_t bytes);
    uint64_t getMaxResponseBytes() const;

    // A PEM file of certificates trusted besides the system's; "" for none.
    void setExtraTrustAnchorsFile(const std::string& path);
    std::string getExtraTrustAnchorsFile() const;

    void addHost(const std::string& name, const std::string& address);
    void clearHosts();
    bool hasHostTable() const;
    // The table's address of the name; none when the table does not hold it.
    std::optional<std::string> lookUp(const std::string& name) const;

    // "NAME=ADDRESS" of the command line; false when malformed.
    bool addHostMapping(const std::string& mapping);

    static bool isNumericAddress(const std::string& host);

    // The tighter of two byte bounds, where 0 is no bound.
    static uint64_t tighterBound(uint64_t bound, uint64_t other);

private:
    TransportSettings() = default;

    mutable std::mutex _mutex;
    std::string _trustAnchorsFile;
    uint64_t _maxResponseBytes = kDefaultMaxResponseBytes;
    std::map<std::string, std::string> _hosts;
};

}  // namespace host
}  // namespace kite
