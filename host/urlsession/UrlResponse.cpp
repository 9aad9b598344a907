/*
 * Looks up response headers by name without regard to case, taking the first match.
 */
#include "host/urlsession/UrlResponse.h"

#include <strings.h>

namespace kite {
namespace host {

namespace {

const UrlResponse::Header* findHeader(const std::vector<UrlResponse::Header>& headers, const std::string& name) {
    for (const auto& header : headers) {
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0) return &header;
    }
    return nullptr;
}

}  // namespace

std::string UrlResponse::headerValue(const std::string& name) const {
    const Header* header = findHeader(headers, name);
    // A missing header and one with an empty value both give ""; hasHeader() tells them apart.
    return header ? header->second : std::string();
}

bool UrlResponse::hasHeader(const std::string& name) const { return findHeader(headers, name) != nullptr; }

}  // namespace host
}  // namespace kite
