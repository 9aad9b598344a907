#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kite {
namespace sdk {

// The SDK's HTTP-DNS client: asks the resolver (a build setting) over plain HTTP with the
// host name enciphered by DES, and keeps each answer 120 seconds. Any thread; the cache is
// behind a lock.
class QLDnsServer {
public:
    struct CacheEntry {
        // The addresses after the "-" first, then those before it.
        std::vector<std::string> ip;
        // Whole seconds since 1970 when the entry was stored (no lifetime, despite the name).
        int64_t ttl = 0;
    };

    static constexpr double kEntryLifetimeSeconds = 120.0;
    static constexpr double kQueryTimeoutSeconds = 5.0;
    // An answer is a few enciphered addresses; anything longer fails as a failed query.
    static constexpr uint64_t kMaxAnswerBytes = 64 * 1024;

    static QLDnsServer& shareIns();

    void setParameterWithDesKey(const std::string& desKey, int32_t clientId);
    std::string getDesKey() const;
    int32_t getClientId() const;

    // An address for the host, or "" when none is known. Waits for the resolver, so on the
    // main thread it answers "" at once instead (the transport then keeps the host name).
    std::string getIpFormDnsServerWith(const std::string& host);
    // Whether the cache entry of the host, expired or not, lists the address.
    bool isNeedInterceptWithIp(const std::string& ip, const std::string& hostHead) const;

    // The resolver's address: "host" or "host:port" of the build settings; and its host.
    static std::string resolverAddress();
    static std::string resolverHost();
    // The address list of a deciphered answer, in the order the cache keeps.
    static std::vector<std::string> parseAnswer(const std::string& plain);

    std::map<std::string, CacheEntry> getCacheDns() const;
    // Forgets every answer (a new process).
    void clearCache();

private:
    QLDnsServer() = default;
    bool cachedAddress(const std::string& host, std::string& address) const;
    std::string query(const std::string& host);

    mutable std::mutex _mutex;
    std::map<std::string, CacheEntry> _cacheDns;
    std::string _desKey;
    int32_t _clientId = 0;
};

}  // namespace sdk
}  // namespace kite
