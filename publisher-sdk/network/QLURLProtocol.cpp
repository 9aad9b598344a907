/*
 * Decides whether a request belongs to the HTTP-DNS handler and keeps the process-wide registered
 * flag. canInitWithRequest is the decision; it relies on hostOfUrl for the address connected to
 * and on headerField for the name asked for.
 */
#include "publisher-sdk/network/QLURLProtocol.h"

#include <atomic>

#include "publisher-sdk/network/QLDnsServer.h"

namespace kite {
namespace sdk {

namespace {
std::atomic<bool> registered{false};
}

void QLURLProtocol::registerClass() { registered = true; }

bool QLURLProtocol::isRegistered() { return registered; }

std::string QLURLProtocol::hostOfUrl(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return "";
    const size_t start = scheme + 3;
    std::string authority = url.substr(start, url.find_first_of("/?#", start) - start);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        return close == std::string::npos ? std::string() : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

const std::string* QLURLProtocol::headerField(const host::UrlRequest& request, const std::string& name) {
    for (const auto& header : request.headers) {
        if (header.first == name) return &header.second;
    }
    return nullptr;
}

bool QLURLProtocol::canInitWithRequest(const host::UrlRequest& request) {
    // The copy the handler runs carries this mark; without the test it would be taken again
    // without end.
    if (request.protocolProperties.count(kHandledProperty) != 0) return false;
    const std::string host = hostOfUrl(request.url);
    if (!host.empty() && host == QLDnsServer::resolverHost()) return true;
    // Apart from the resolver's own requests, plain http is left alone.
    if (request.url.compare(0, 5, "https") != 0) return false;
    const std::string* hostField = headerField(request, "host");
    return hostField != nullptr && QLDnsServer::shareIns().isNeedInterceptWithIp(host, *hostField);
}

}  // namespace sdk
}  // namespace kite
