/*
 * Keeps the process-wide settings that URL transfers consult, in one object made on first use.
 * Each getter and setter holds the same mutex for its own read or write and hands out copies, so
 * no caller keeps a reference into guarded state, though two calls in a row may see different
 * settings. Host names are lowercased both when stored and when looked up, which makes the table
 * match without regard to case.
 */
#include "host/urlsession/TransportSettings.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace kite {
namespace host {

namespace {
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}
}  // namespace

TransportSettings& TransportSettings::getShared() {
    static TransportSettings settings;
    return settings;
}

void TransportSettings::setExtraTrustAnchorsFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _trustAnchorsFile = path;
}

std::string TransportSettings::getExtraTrustAnchorsFile() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _trustAnchorsFile;
}

void TransportSettings::setMaxResponseBytes(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(_mutex);
    _maxResponseBytes = bytes;
}

// Zero means no bound, so a plain minimum would pick it wrongly: (0, 500) and (500, 0) give 500,
// (500, 200) gives 200, (0, 0) stays 0.
uint64_t TransportSettings::tighterBound(uint64_t bound, uint64_t other) {
    if (bound == 0) return other;
    return other == 0 ? bound : std::min(bound, other);
}

uint64_t TransportSettings::getMaxResponseBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _maxResponseBytes;
}

void TransportSettings::addHost(const std::string& name, const std::string& address) {
    std::lock_guard<std::mutex> lock(_mutex);
    _hosts[lowerCase(name)] = address;
}

void TransportSettings::clearHosts() {
    std::lock_guard<std::mutex> lock(_mutex);
    _hosts.clear();
}

bool TransportSettings::hasHostTable() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return !_hosts.empty();
}

std::optional<std::string> TransportSettings::lookUp(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _hosts.find(lowerCase(name));
    if (found == _hosts.end()) return std::nullopt;
    return found->second;
}

bool TransportSettings::addHostMapping(const std::string& mapping) {
    const size_t equals = mapping.find('=');
    // An empty name or address is refused: "a=" has its sign at 1 and size 2, so 1 + 1 == 2
    // returns false.
    if (equals == std::string::npos || equals == 0 || equals + 1 == mapping.size()) return false;
    const std::string address = mapping.substr(equals + 1);
    if (!isNumericAddress(address)) return false;
    // addHost takes the mutex, which is not recursive, so it must not be held here.
    addHost(mapping.substr(0, equals), address);
    return true;
}

bool TransportSettings::isNumericAddress(const std::string& host) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

}  // namespace host
}  // namespace kite
