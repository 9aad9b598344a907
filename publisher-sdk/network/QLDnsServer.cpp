/*
 * Turns host names into addresses, from the cache while an entry is fresh and otherwise by an
 * enciphered query to the resolver. setParameterWithDesKey must come first: without a key, lookups
 * return "". One mutex guards the key, the client id and the cache, but it is not held during the
 * network request, so a slow resolver does not block other threads. Two threads may therefore
 * query the same host, and the later answer replaces the earlier.
 */
#include "publisher-sdk/network/QLDnsServer.h"

#include <cmath>

#include "host/app/MainThread.h"
#include "host/app/SystemLog.h"
#include "host/device/SystemClock.h"
#include "host/urlsession/SynchronousFetch.h"
#include "publisher-sdk/config/QLSdkBuildSettings.h"
#include "publisher-sdk/network/QLURLProtocol.h"
#include "publisher-sdk/util/QLStringUtils.h"

namespace kite {
namespace sdk {

namespace {

// Keeps empty parts: "a;;b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

void appendList(const std::string& list, std::vector<std::string>& addresses) {
    const std::vector<std::string> items = split(list, ';');
    // A list that starts with "0" stands for no addresses and adds nothing.
    if (items.empty() || items.front() == "0") return;
    addresses.insert(addresses.end(), items.begin(), items.end());
}

}  // namespace

QLDnsServer& QLDnsServer::shareIns() {
    // Never deleted, so threads still running at process exit do not meet a destroyed object.
    static QLDnsServer* server = new QLDnsServer();
    return *server;
}

void QLDnsServer::setParameterWithDesKey(const std::string& desKey, int32_t clientId) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _desKey = desKey;
        _clientId = clientId;
    }
    // Called after the lock is released: the mutex is not recursive, so a call back into the
    // getters under it would deadlock.
    QLURLProtocol::registerClass();
}

std::string QLDnsServer::getDesKey() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _desKey;
}

int32_t QLDnsServer::getClientId() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _clientId;
}

std::string QLDnsServer::resolverAddress() { return QLSdkBuildSettings::getShared().dnsServer; }

std::string QLDnsServer::resolverHost() {
    const std::string address = resolverAddress();
    // Brackets mark an address that contains colons itself: "[a:b]:80" gives "a:b". Without
    // brackets, exactly one colon separates a port, so "host:80" gives "host", while a text with
    // several colons is returned whole.
    if (!address.empty() && address.front() == '[') return address.substr(1, address.find(']') - 1);
    const size_t colon = address.find(':');
    return colon != std::string::npos && address.find(':', colon + 1) == std::string::npos ? address.substr(0, colon)
                                                                                           : address;
}

std::string QLDnsServer::getIpFormDnsServerWith(const std::string& host) {
    if (host.empty() || getDesKey().empty()) return "";
    std::string address;
    // The cache is tried before the thread check, so the main thread can still get a known
    // address.
    if (cachedAddress(host, address)) {
        host::systemLog("获得缓存的ip == %s", address.c_str());
        return address;
    }
    if (host::MainThread::isCurrent()) return "";
    return query(host);
}

bool QLDnsServer::cachedAddress(const std::string& host, std::string& address) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _cacheDns.find(host);
    if (found == _cacheDns.end()) return false;
    const CacheEntry& entry = found->second;
    // An entry stored at second 1000 serves until 1120. After that it counts as a miss but stays
    // in the map, where isNeedInterceptWithIp can still find it.
    if (host::SystemClock::now() > static_cast<double>(entry.ttl) + kEntryLifetimeSeconds) return false;
    if (entry.ip.empty() || entry.ip.front() == "0") return false;
    address = entry.ip.front();
    return true;
}

std::string QLDnsServer::query(const std::string& host) {
    // One copy of the key serves both directions, so a key changed during the request does not
    // affect reading the answer.
    const std::string key = getDesKey();
    std::optional<std::string> enciphered = QLStringUtils::encryptUseDesWithKey(host, key);
    if (!enciphered) return "";
    const std::string url = "http://" + resolverAddress() + "/d?dn=" + *enciphered +
                            "&id=" + std::to_string(getClientId()) + "&alg=des&type=addrs";
    std::optional<host::SynchronousFetch::Answer> answer = host::SynchronousFetch::get(url, kQueryTimeoutSeconds, kMaxAnswerBytes);
    if (!answer || answer->body.empty()) return "";
    std::optional<std::string> plain = QLStringUtils::decryptUseDesWithKey(answer->body, key);
    if (!plain) return "";
    // An answer without addresses is stored too and replaces the older entry; cachedAddress treats
    // it as a miss. The failures above return earlier and leave the old entry in place.
    CacheEntry entry{parseAnswer(*plain), static_cast<int64_t>(host::SystemClock::nowSeconds())};
    const std::string result = entry.ip.empty() ? std::string() : entry.ip.front();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _cacheDns[host] = std::move(entry);
    }
    if (!result.empty()) host::systemLog("获取dnsIP");
    return result;
}

// For "a;b-c" the result is c, a, b, which makes c the address that lookups return. Text without a
// "-" gives an empty list.
std::vector<std::string> QLDnsServer::parseAnswer(const std::string& plain) {
    std::vector<std::string> addresses;
    const std::vector<std::string> lists = split(plain, '-');
    if (lists.size() < 2) return addresses;
    appendList(lists[1], addresses);
    appendList(lists[0], addresses);
    return addresses;
}

bool QLDnsServer::isNeedInterceptWithIp(const std::string& ip, const std::string& hostHead) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _cacheDns.find(hostHead);
    if (found == _cacheDns.end()) return false;
    for (const std::string& address : found->second.ip) {
        if (address == ip) return true;
    }
    return false;
}

std::map<std::string, QLDnsServer::CacheEntry> QLDnsServer::getCacheDns() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _cacheDns;
}

void QLDnsServer::clearCache() {
    std::lock_guard<std::mutex> lock(_mutex);
    _cacheDns.clear();
}

}  // namespace sdk
}  // namespace kite
