#pragma once

#include <string>

namespace kite {

// Percent-escapes of URL text. Removing them fails (false) on a malformed escape or when
// the bytes they stand for are not UTF-8: such a URL has no text.
bool removePercentEncoding(const std::string& text, std::string* decoded);
// The scheme of a URL ("abc" of "abc://x"); empty when the text has none.
std::string urlScheme(const std::string& url);

}  // namespace kite
