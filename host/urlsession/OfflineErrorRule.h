#pragma once

#include <string>

#include "host/urlsession/UrlError.h"

namespace kite {
namespace host {

// A host that cannot be found or reached while no network interface is up means the
// device is offline, which callers tell apart from a server that is down. Loopback
// hosts do not depend on the network and keep their error.
class OfflineErrorRule {
public:
    static UrlErrorCode adjust(UrlErrorCode code, const std::string& url, bool networkReachable);
    // Asks the reachability of the host machine.
    static bool isNetworkReachable();

private:
    static bool isLoopbackHost(const std::string& url);
};

}  // namespace host
}  // namespace kite
