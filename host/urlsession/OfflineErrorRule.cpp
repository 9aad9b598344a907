/*
 * Turns a host that was not found or not connected to into a not-connected error when the caller
 * reports the network unreachable and the URL's host is not loopback. adjust does not query the
 * network itself: its caller passes in that answer, which isNetworkReachable can supply.
 */
#include "host/urlsession/OfflineErrorRule.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <curl/curl.h>

#include "host/device/NetworkReachability.h"

namespace kite {
namespace host {

UrlErrorCode OfflineErrorRule::adjust(UrlErrorCode code, const std::string& url, bool networkReachable) {
    bool unreachableHost = code == UrlErrorCode::CannotFindHost || code == UrlErrorCode::CannotConnectToHost;
    if (!unreachableHost || networkReachable || isLoopbackHost(url)) return code;
    return UrlErrorCode::NotConnectedToInternet;
}

bool OfflineErrorRule::isNetworkReachable() {
    sockaddr_in anyAddress{};
    anyAddress.sin_family = AF_INET;
    auto reachability = NetworkReachability::createWithAddress(reinterpret_cast<const sockaddr*>(&anyAddress));
    uint32_t flags = 0;
    // Flags that cannot be read say nothing: the error stays as it is.
    if (!reachability || !reachability->getFlags(flags)) return true;
    return (flags & NetworkReachability::kReachable) != 0;
}

bool OfflineErrorRule::isLoopbackHost(const std::string& url) {
    CURLU* parsed = curl_url();
    char* host = nullptr;
    bool loopback = false;
    // A URL that curl cannot parse counts as not loopback; host then stays null, which curl_free
    // accepts.
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        std::string name(host);
        // Curl returns an IPv6 host inside its brackets.
        loopback = name == "localhost" || name == "[::1]" || name.rfind("127.", 0) == 0;
    }
    curl_free(host);
    curl_url_cleanup(parsed);
    return loopback;
}

}  // namespace host
}  // namespace kite
