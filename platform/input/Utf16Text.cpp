/*
 * Walks UTF-8 text one code point at a time while counting UTF-16 units, to measure it or find a
 * cut. The three public functions share decodeAt, which consumes at least one byte, so their loops
 * end on malformed input too. The sequence cut also tracks the previous code point and the run of
 * regional indicators, from which extendsSequence decides where a composed character begins.
 */
#include "platform/input/Utf16Text.h"

namespace kite {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kZeroWidthJoiner = 0x200D;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool isCombiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

bool isVariationSelector(char32_t c) { return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF); }
bool isSkinToneModifier(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
bool isEmojiTag(char32_t c) { return c >= 0xE0020 && c <= 0xE007F; }

}  // namespace

// The offset must lie inside the text. The bytes C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9, with
// length 2.
Utf16Text::CodePoint Utf16Text::decodeAt(const std::string& utf8, size_t offset) {
    const auto lead = static_cast<unsigned char>(utf8[offset]);
    size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return {kReplacement, 1};
    }
    // A sequence broken off by the end of the text counts as one bad byte, and the next byte is
    // decoded afresh.
    if (offset + length > utf8.size()) return {kReplacement, 1};
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(utf8[offset + i]);
        if (!isContinuation(byte)) return {kReplacement, 1};
        value = (value << 6) | (byte & 0x3F);
    }
    return {value, length};
}

size_t Utf16Text::length(const std::string& utf8) {
    size_t units = 0;
    for (size_t offset = 0; offset < utf8.size();) {
        const CodePoint point = decodeAt(utf8, offset);
        units += unitsOf(point.value);
        offset += point.byteLength;
    }
    return units;
}

std::string Utf16Text::cutAt(const std::string& utf8, size_t units) {
    size_t counted = 0;
    size_t offset = 0;
    while (offset < utf8.size()) {
        const CodePoint point = decodeAt(utf8, offset);
        // For "a" and an emoji of two units cut at 2, the emoji would reach 3, so only "a" stays.
        if (counted + unitsOf(point.value) > units) break;
        counted += unitsOf(point.value);
        offset += point.byteLength;
    }
    return utf8.substr(0, offset);
}

bool Utf16Text::extendsSequence(char32_t previous, char32_t current, size_t regionalIndicatorsBefore) {
    if (isCombiningMark(current) || isVariationSelector(current) || isSkinToneModifier(current) ||
        isEmojiTag(current) || current == kZeroWidthJoiner) {
        return true;
    }
    if (previous == kZeroWidthJoiner) return true;
    // Flags are pairs of regional indicators: the second of each pair joins the first.
    return isRegionalIndicator(current) && regionalIndicatorsBefore % 2 == 1;
}

// For "ab" plus a combining accent cut at 2, the last sequence starts at byte 1 and reaches unit
// 3, so the result is "a".
std::string Utf16Text::cutBeforeSequenceAt(const std::string& utf8, size_t units) {
    size_t counted = 0;
    size_t sequenceStart = 0;
    size_t regionalIndicatorRun = 0;
    char32_t previous = 0;
    for (size_t offset = 0; offset < utf8.size();) {
        const CodePoint point = decodeAt(utf8, offset);
        // The first code point starts a sequence even if it is a combining mark.
        if (offset == 0 || !extendsSequence(previous, point.value, regionalIndicatorRun)) {
            // A new sequence begins here; the cut position lies in an earlier one when
            // it was passed already.
            if (counted > units) return utf8.substr(0, sequenceStart);
            sequenceStart = offset;
            if (counted == units) return utf8.substr(0, sequenceStart);
        }
        regionalIndicatorRun = isRegionalIndicator(point.value) ? regionalIndicatorRun + 1 : 0;
        previous = point.value;
        counted += unitsOf(point.value);
        offset += point.byteLength;
    }
    // The position may lie in the last sequence, which no later start closes; text no longer than
    // the position stays whole.
    return counted > units ? utf8.substr(0, sequenceStart) : utf8;
}

}  // namespace kite
