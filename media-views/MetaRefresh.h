#pragma once

#include <optional>
#include <string>

namespace kite {

// The address a page's <meta http-equiv="refresh" content="N; url=..."> names. The first
// meta tag that has an http-equiv refresh and, after it within the tag, a content with a
// url counts, and of its contents the last. The page is outside input, so it is read by
// hand in one pass: a backtracking regular expression recurses once per character and a
// long page overflows the stack.
class MetaRefresh {
public:
    // The url as written (not resolved against the page), or nothing.
    static std::optional<std::string> target(const std::string& page);

private:
    // Where an http-equiv = "refresh" starting at `at` ends, or npos.
    static size_t httpEquivEnd(const std::string& lower, size_t at);
    // The url of a content = "N; url=..." starting at `at`, or nothing.
    static std::optional<std::string> contentUrl(const std::string& page, const std::string& lower, size_t at);
};

}  // namespace kite
