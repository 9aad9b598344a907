#include "host/device/UrlOpener.h"

#include "foundation/Log.h"

namespace kite {
namespace host {

UrlOpener& UrlOpener::getInstance() {
    static UrlOpener opener;
    return opener;
}

bool UrlOpener::open(const std::string& url) {
    if (url.empty()) return false;
    _opened.push_back(url);
    if (_handler) return _handler(url);
    kite::log("open URL: %s", url.c_str());
    return true;
}

}  // namespace host
}  // namespace kite
