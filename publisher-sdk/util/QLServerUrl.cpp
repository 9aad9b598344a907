/*
 * Decides by scheme and host whether an address may be handed to the system, and opens it only
 * then. The check is purely textual: it neither resolves the host nor validates the rest of the
 * address.
 */
#include "publisher-sdk/util/QLServerUrl.h"

#include <cctype>

#include "host/app/SystemLog.h"
#include "host/device/UrlOpener.h"

namespace kite {
namespace sdk {

namespace {
bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only the text is lowered, so the prefix must be given in lower case. The cast is needed
        // because tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}
}  // namespace

bool QLServerUrl::isWebAddress(const std::string& url) {
    size_t hostStart = 0;
    if (startsWithIgnoringCase(url, "https://")) {
        hostStart = 8;
    } else if (startsWithIgnoringCase(url, "http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    return hostStart < url.size() && url.find_first_of("/?#", hostStart) != hostStart;
}

bool QLServerUrl::openInSystem(const std::string& url, const char* purpose) {
    if (!isWebAddress(url)) {
        // The address itself may carry an order's details: it stays out of the log.
        host::systemLog("QuillaneSDK: refused to open the %s address: it is not http or https", purpose);
        return false;
    }
    return host::UrlOpener::getInstance().open(url);
}

}  // namespace sdk
}  // namespace kite
