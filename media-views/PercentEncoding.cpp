/*
 * Undoes percent escapes and reads a URL's scheme, checking the text character by character.
 */
#include "media-views/PercentEncoding.h"

#include <cctype>
#include <cstdint>

#include "foundation/StringUtils.h"

namespace kite {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Builds the result aside and hands it over after the last check, so *decoded is unchanged on
// failure. "%41b" gives "Ab"; "%4" and "%zz" fail, as does "%ff", which is not UTF-8.
bool removePercentEncoding(const std::string& text, std::string* decoded) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    std::u32string checked;
    if (!utf8ToUtf32(out, checked)) return false;
    *decoded = std::move(out);
    return true;
}

std::string urlScheme(const std::string& url) {
    const size_t colon = url.find(':');
    // The colon must follow a name that starts with a letter: "a+b:x" gives "a+b", while "1a:x"
    // and "/p:x" give nothing.
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return "";
    for (size_t i = 1; i < colon; ++i) {
        const char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
    }
    return url.substr(0, colon);
}

}  // namespace kite
