/*
 * Searches a lowercased copy of the page for the tag, the attribute and the url, and cuts the
 * answer out of the original, whose letter case matters. Positions found in one are used in the
 * other, so both must keep the same length.
 */
#include "media-views/MetaRefresh.h"

#include <algorithm>
#include <cstring>

#include "foundation/StringUtils.h"

namespace kite {

namespace {

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

// `at` past `word` when the text has it there, npos otherwise.
size_t expect(const std::string& text, size_t at, const char* word) {
    const size_t length = std::strlen(word);
    // npos is tested first because compare throws for a start beyond the text; passing it on lets
    // callers chain steps.
    return at != std::string::npos && text.compare(at, length, word) == 0 ? at + length : std::string::npos;
}

// Touches only A to Z, one byte for one, so the bytes of UTF-8 text and all offsets stay as they
// were.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::optional<std::string> MetaRefresh::target(const std::string& page) {
    std::string lower(page);
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
    size_t tag = lower.find("<meta");
    while (tag != std::string::npos) {
        // Nothing of the refresh reaches past the tag's '>'; a later "<meta" before it
        // could only find less.
        const size_t tagEnd = std::min(lower.find('>', tag), lower.size());
        size_t at = tag + 5;
        size_t afterHttpEquiv = std::string::npos;
        for (; at < tagEnd && afterHttpEquiv == std::string::npos; ++at) afterHttpEquiv = httpEquivEnd(lower, at);
        std::optional<std::string> url;
        // Without an http-equiv refresh the start is npos and the loop does not run; a later url
        // overwrites an earlier one.
        for (at = afterHttpEquiv; at < tagEnd; ++at) {
            if (std::optional<std::string> found = contentUrl(page, lower, at)) url = found;
        }
        if (url) return url;
        if (tagEnd == lower.size()) break;
        tag = lower.find("<meta", tagEnd);
    }
    return std::nullopt;
}

size_t MetaRefresh::httpEquivEnd(const std::string& lower, size_t at) {
    at = expect(lower, at, "http-equiv");
    if (at == std::string::npos) return at;
    at = expect(lower, skipWhile(lower, at, isAsciiSpace), "=");
    if (at == std::string::npos) return at;
    at = skipWhile(lower, at, isAsciiSpace);
    // The quote is optional here, while contentUrl insists on one.
    if (at < lower.size() && isQuote(lower[at])) ++at;
    return expect(lower, at, "refresh");
}

std::optional<std::string> MetaRefresh::contentUrl(const std::string& page, const std::string& lower, size_t at) {
    at = expect(lower, at, "content");
    if (at == std::string::npos) return std::nullopt;
    at = expect(lower, skipWhile(lower, at, isAsciiSpace), "=");
    if (at == std::string::npos) return std::nullopt;
    at = skipWhile(lower, at, isAsciiSpace);
    if (at >= lower.size() || !isQuote(lower[at])) return std::nullopt;
    // Passes the opening quote and the delay, whose digits may be missing: "5; url=Next" and ";
    // url=Next" both lead to the semicolon.
    at = skipWhile(lower, skipWhile(lower, skipWhile(lower, at + 1, isAsciiSpace), isAsciiDigit), isAsciiSpace);
    at = expect(lower, at, ";");
    if (at == std::string::npos) return std::nullopt;
    at = expect(lower, skipWhile(lower, at, isAsciiSpace), "url");
    if (at == std::string::npos) return std::nullopt;
    at = expect(lower, skipWhile(lower, at, isAsciiSpace), "=");
    if (at == std::string::npos) return std::nullopt;
    const size_t start = skipWhile(lower, at, isAsciiSpace);
    size_t end = start;
    while (end < lower.size() && !isQuote(lower[end]) && lower[end] != '>' && !isAsciiSpace(lower[end])) ++end;
    // An empty address is no find, so target keeps one it already has.
    if (end == start) return std::nullopt;
    return page.substr(start, end - start);
}

}  // namespace kite
