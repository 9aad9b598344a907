// UTF-8 text from scripts, files and servers: the strict decoder, the filter that keeps
// the well-formed sequences, and the single-sequence checks agree with each other.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/StringUtils.h"
#include "foundation/Utf8Sequence.h"

namespace {

void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string valid;
    kite::appendValidUtf8(text, valid);
    std::u32string decoded;
    const bool strict = kite::utf8ToUtf32(text, decoded);
    // Well-formed text is exactly the text the filter leaves whole.
    if (strict != (valid == text)) abort();
    std::u32string fromValid;
    if (!kite::utf8ToUtf32(valid, fromValid)) abort();  // the filter let a bad sequence through
    if (strict && fromValid != decoded) abort();
    std::string encoded;
    for (char32_t c : fromValid) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) abort();
        appendUtf8(c, encoded);
    }
    if (encoded != valid) abort();
    // One sequence at the front, by the sequence checks.
    if (size > 0) {
        const size_t length = kite::Utf8Sequence::lengthFromLeadByte(data[0]);
        if (length >= 1 && length <= size && kite::Utf8Sequence::isLegal(data, length)) {
            const char32_t c = kite::Utf8Sequence::decode(data, length);
            std::string one;
            appendUtf8(c, one);
            if (one != text.substr(0, length)) abort();
        }
    }
    return 0;
}
