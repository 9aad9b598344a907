/*
 * Measures, checks and decodes a single UTF-8 sequence held by the caller. The caller must have as
 * many readable bytes as the length it passes, and decode does no checking itself, so isLegal has
 * to accept the bytes first.
 */
#include "foundation/Utf8Sequence.h"

namespace kite {

namespace {
bool isContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// The first continuation byte is where overlong forms, surrogates and code points past
// U+10FFFF show; its allowed range depends on the lead byte.
bool isLegalSecondByte(unsigned char lead, unsigned char second) {
    switch (lead) {
        case 0xE0: return second >= 0xA0 && second <= 0xBF;
        case 0xED: return second >= 0x80 && second <= 0x9F;
        case 0xF0: return second >= 0x90 && second <= 0xBF;
        case 0xF4: return second >= 0x80 && second <= 0x8F;
        default: return isContinuation(second);
    }
}
}  // namespace

size_t Utf8Sequence::lengthFromLeadByte(unsigned char lead) {
    // A continuation byte also reports 1 here; isLegal then refuses it, since a lone byte must be
    // below 0x80.
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    return 6;
}

bool Utf8Sequence::isLegal(const unsigned char* sequence, size_t length) {
    if (length < 1 || length > 4) return false;
    unsigned char lead = sequence[0];
    if (length == 1) return lead < 0x80;
    if (lead < 0xC2 || lead > 0xF4) return false;
    if (!isLegalSecondByte(lead, sequence[1])) return false;
    for (size_t i = 2; i < length; ++i) {
        if (!isContinuation(sequence[i])) return false;
    }
    return true;
}

char32_t Utf8Sequence::decode(const unsigned char* sequence, size_t length) {
    // Indexed by length, each mask keeps the payload bits of the lead byte. E2 82 AC gives 0x2,
    // then 0x82, then 0x20AC.
    static const unsigned char kLeadMasks[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t codePoint = sequence[0] & kLeadMasks[length];
    for (size_t i = 1; i < length; ++i) codePoint = (codePoint << 6) | (sequence[i] & 0x3F);
    return codePoint;
}

}  // namespace kite
