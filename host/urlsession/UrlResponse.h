#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kite {
namespace host {

// The final HTTP response of a task (after redirects).
class UrlResponse {
public:
    using Header = std::pair<std::string, std::string>;

    // -1: the server did not say how long the body is.
    static constexpr int64_t kUnknownLength = -1;

    std::string url;
    int statusCode = 0;
    std::vector<Header> headers;
    int64_t expectedContentLength = kUnknownLength;

    // Header names compare without case; the first header of that name, or "".
    std::string headerValue(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

}  // namespace host
}  // namespace kite
