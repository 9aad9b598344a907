#pragma once

#include <cstddef>
#include <string>

namespace kite {

// Lengths and cuts of UTF-8 text measured the way the platform's text boxes measure
// it: in UTF-16 code units. Every cut lands on a code point boundary, so the result is
// always valid UTF-8 (a cut inside a surrogate pair drops the whole pair).
class Utf16Text {
public:
    // Invalid bytes count as one unit each, as the replacement character would.
    static size_t length(const std::string& utf8);

    // The text up to UTF-16 position `units`, without a code point it would split.
    static std::string cutAt(const std::string& utf8, size_t units);

    // The text before the composed character sequence (a base character with its
    // combining marks, variation selectors, skin tones, joiner sequences, flag pairs)
    // that contains UTF-16 position `units`.
    static std::string cutBeforeSequenceAt(const std::string& utf8, size_t units);

private:
    struct CodePoint {
        char32_t value;
        size_t byteLength;
    };

    static CodePoint decodeAt(const std::string& utf8, size_t offset);
    static size_t unitsOf(char32_t codePoint) { return codePoint > 0xFFFF ? 2 : 1; }
    // Whether the code point belongs to the sequence of the one before it.
    static bool extendsSequence(char32_t previous, char32_t current, size_t regionalIndicatorsBefore);
    static bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
};

}  // namespace kite
