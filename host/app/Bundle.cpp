/*
 * Holds the main bundle's resource folder and information entries, starting with the working
 * directory and version 1.0.
 */
#include "host/app/Bundle.h"

namespace kite {
namespace host {

Bundle& Bundle::getMain() {
    static Bundle bundle;
    return bundle;
}

Bundle::Bundle() : _resourcePath(".") { _info[kShortVersionKey] = "1.0"; }

void Bundle::setResourcePath(const std::string& path) {
    // "res//" is stored as "res", while a lone "/" stays the root.
    _resourcePath = path;
    while (_resourcePath.size() > 1 && _resourcePath.back() == '/') _resourcePath.pop_back();
    if (_resourcePath.empty()) _resourcePath = ".";
}

std::string Bundle::getInfoValue(const std::string& key) const {
    auto found = _info.find(key);
    return found != _info.end() ? found->second : std::string();
}

}  // namespace host
}  // namespace kite
