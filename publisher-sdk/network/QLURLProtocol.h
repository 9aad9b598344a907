#pragma once

#include <string>

#include "host/urlsession/UrlRequest.h"

namespace kite {
namespace sdk {

// The URL-protocol handler of HTTP-DNS: it takes the secure requests that the transport
// re-addressed to a resolved numeric address (and the resolver's own), and runs them
// with the request's own host name for the TLS server name and certificate check.
class QLURLProtocol {
public:
    // The mark set on the copy of every request taken, so the copy is not taken again.
    static constexpr const char* kHandledProperty = "AFDnsHttpMessagePropertyKey";

    static void registerClass();
    static bool isRegistered();

    static bool canInitWithRequest(const host::UrlRequest& request);

    // The host of a URL, without user, port or brackets; "" when it has none.
    static std::string hostOfUrl(const std::string& url);
    // The value of the header field named exactly so; none when missing.
    static const std::string* headerField(const host::UrlRequest& request, const std::string& name);
};

}  // namespace sdk
}  // namespace kite
