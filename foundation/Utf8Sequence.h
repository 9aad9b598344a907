#pragma once

#include <cstddef>
#include <cstdint>

namespace kite {

// One UTF-8 sequence under the Unicode reference rules: continuation bytes 0x80-0xBF,
// lead bytes 0xC2-0xF4, no overlong forms, no surrogates, nothing above U+10FFFF.
class Utf8Sequence {
public:
    // Length announced by a lead byte (1 to 6; 5 and 6 are never legal).
    static size_t lengthFromLeadByte(unsigned char lead);
    static bool isLegal(const unsigned char* sequence, size_t length);
    // The code point of a legal sequence.
    static char32_t decode(const unsigned char* sequence, size_t length);
};

}  // namespace kite
