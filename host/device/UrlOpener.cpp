#include "host/device/UrlOpener.h"

#include "foundation/Log.h"

namespace kite {
namespace host {

UrlOpener& UrlOpener::getInstance() {
    static UrlOpener opener;
    return opener;
}

// Opened URLs often carry tokens or order numbers in their path and query, so the log
// shows only where the URL leads: its scheme and host, without any user information.
std::string UrlOpener::loggedForm(const std::string& url) {
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) {
        const size_t colon = url.find(':');
        return colon == std::string::npos ? "…" : url.substr(0, colon) + ":…";
    }
    const size_t authorityStart = schemeEnd + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos) authorityEnd = url.size();
    std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    std::string shown = url.substr(0, authorityStart) + authority;
    if (authorityEnd < url.size()) shown += "/…";
    return shown;
}

bool UrlOpener::open(const std::string& url) {
    if (url.empty()) return false;
    _opened.push_back(url);
    if (_handler) return _handler(url);
    kite::log("open URL: %s", loggedForm(url).c_str());
    return true;
}

}  // namespace host
}  // namespace kite
