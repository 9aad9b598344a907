/*
 * Formats text, filters and converts UTF-8, and offers small ASCII scanning helpers. Both UTF-8
 * functions take a length from the lead byte, compare it with the bytes left and only then test
 * the sequence; appendValidUtf8 skips a bad byte and goes on, while utf8ToUtf32 gives up.
 */
#include "foundation/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "foundation/Utf8Sequence.h"

namespace kite {

const std::string EMPTY_STRING;

namespace {
constexpr size_t kFormatBufferSize = 100 * 1024;
}  // namespace

std::string formatString(const char* format, ...) {
    char* buffer = static_cast<char*>(malloc(kFormatBufferSize));
    if (buffer == nullptr) return std::string();
    // Leaves an empty text should vsnprintf fail without writing.
    buffer[0] = '\0';
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, kFormatBufferSize, format, args);
    va_end(args);
    std::string text(buffer);
    free(buffer);
    return text;
}

void appendValidUtf8(const std::string& text, std::string& out) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t size = text.size();
    size_t cursor = 0;
    while (cursor < size) {
        size_t length = Utf8Sequence::lengthFromLeadByte(bytes[cursor]);
        // A sequence announced longer than what is left is as malformed as any other:
        // skipping its lead byte keeps the well-formed text after it.
        if (length > size - cursor || !Utf8Sequence::isLegal(bytes + cursor, length)) {
            // Moves on by one byte, not by the announced length: 41 E2 82 42 loses E2, then the
            // stray 82, and gives "AB".
            ++cursor;
            continue;
        }
        out.append(text, cursor, length);
        cursor += length;
    }
}

bool utf8ToUtf32(const std::string& text, std::u32string& out) {
    if (text.empty()) {
        out.clear();
        return true;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t size = text.size();
    std::u32string converted;
    // A code point takes at least one byte, so the byte count is enough room.
    converted.reserve(size);
    for (size_t cursor = 0; cursor < size;) {
        size_t length = Utf8Sequence::lengthFromLeadByte(bytes[cursor]);
        if (length > size - cursor || !Utf8Sequence::isLegal(bytes + cursor, length)) return false;
        converted.push_back(Utf8Sequence::decode(bytes + cursor, length));
        cursor += length;
    }
    // Handed over only after the whole text has decoded, which keeps `out` intact on failure.
    out = std::move(converted);
    return true;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first because the subtraction would wrap around for a longer suffix. An
    // empty suffix matches.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isAsciiSpace(char c) {
    // The range covers codes 9 to 13: tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

size_t skipWhile(const std::string& text, size_t at, bool (*inClass)(char)) {
    while (at < text.size() && inClass(text[at])) ++at;
    // A start already past the end comes back unchanged.
    return at;
}

}  // namespace kite
