#pragma once

#include <string>

namespace kite {

// The shared empty string, for code that must return a reference to one.
extern const std::string EMPTY_STRING;

// printf-style formatting into a string, cut to 102399 characters; the empty string when
// the work buffer cannot be allocated.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends to `out` only the well-formed UTF-8 sequences of `text`, in order; malformed
// bytes and a sequence cut off by the end of the text are dropped. Never reads past the end.
void appendValidUtf8(const std::string& text, std::string& out);

// Strict UTF-8 to UTF-32. On any malformed input `out` is left as it was and false is
// returned; an empty text gives an empty `out`.
bool utf8ToUtf32(const std::string& text, std::u32string& out);

// Whether `text` ends with `suffix`.
bool endsWith(const std::string& text, const std::string& suffix);

// The "C" locale's white space and decimal digits, whatever the process's locale, for
// reading texts that have always been read with them.
bool isAsciiSpace(char c);
bool isAsciiDigit(char c);

// The first position from `at` on whose character is not in the class, or the text's size.
size_t skipWhile(const std::string& text, size_t at, bool (*inClass)(char));

}  // namespace kite
