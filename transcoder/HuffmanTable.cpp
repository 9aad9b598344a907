/*
 * Builds canonical prefix codes from code lengths and decodes them in two stages. read unpacks the
 * stored lengths with a small temporary table and passes them to build, which checks them, sorts
 * the symbols by code and fills the fast lookup table. Codes too long for that table are resolved
 * by decodeLong from the per-length counts and first codes. A table must be built successfully
 * before it can yield symbols.
 */
#include "transcoder/HuffmanTable.h"

namespace kite::basis {

namespace {

constexpr unsigned kCodeLengthSymbols = 21;
constexpr int kSmallZeroRun = 17;
constexpr int kBigZeroRun = 18;
constexpr int kSmallRepeat = 19;
constexpr int kBigRepeat = 20;
// The order in which the lengths of the code-length code are stored: the run symbols
// first, then the lengths that are likely to be used.
constexpr uint8_t kCodeLengthOrder[kCodeLengthSymbols] = {
    kSmallZeroRun, kBigZeroRun, kSmallRepeat, kBigRepeat, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15, 16};

struct Run {
    unsigned extraBits;
    unsigned minimum;
    bool repeatsPrevious;
};

// Expects a symbol from 17 to 20, since read handles the plain lengths 0 to 16 itself. The small
// zero run covers 3 to 10 lengths and the big one 11 to 138.
Run runOf(int symbol) {
    switch (symbol) {
    case kSmallZeroRun: return {3, 3, false};
    case kBigZeroRun: return {7, 11, false};
    case kSmallRepeat: return {2, 3, true};
    default: return {7, 7, true};
    }
}

}  // namespace

bool HuffmanTable::build(const std::vector<uint8_t>& codeLengths) {
    if (codeLengths.empty() || codeLengths.size() > kMaxSymbols) return false;
    for (auto& count : countPerLength_) count = 0;
    for (uint8_t length : codeLengths) {
        if (length > kMaxCodeLength) return false;
        ++countPerLength_[length];
    }
    // Unused symbols have length 0 and take no code; counting them would shift the first codes
    // that buildFastTable works out.
    countPerLength_[0] = 0;
    int left = 1;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        // `left` is the number of codes still free at this length. Three codes of length 1 give 2
        // - 3 = -1 and are refused. Codes left over at the end are accepted, and bits that match
        // none of them decode to -1.
        left = (left << 1) - countPerLength_[length];
        if (left < 0) return false;
    }
    uint16_t offsets[kMaxCodeLength + 2] = {};
    for (unsigned length = 1; length <= kMaxCodeLength; ++length)
        offsets[length + 1] = static_cast<uint16_t>(offsets[length] + countPerLength_[length]);
    int first = 0;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        firstCode_[length] = first;
        firstIndex_[length] = offsets[length];
        // Lengths 2, 1, 3, 3 give first codes 0 for length 1, 2 (binary 10) for length 2 and 6
        // (binary 110) for length 3.
        first = (first + countPerLength_[length]) << 1;
    }
    symbolsByCode_.assign(offsets[kMaxCodeLength + 1], 0);
    for (size_t symbol = 0; symbol < codeLengths.size(); ++symbol) {
        // Places symbols by length and then by number. This advances the offsets, so firstIndex_
        // has to be copied from them beforehand.
        if (codeLengths[symbol] != 0) symbolsByCode_[offsets[codeLengths[symbol]]++] = static_cast<uint16_t>(symbol);
    }
    symbolCount_ = static_cast<unsigned>(codeLengths.size());
    buildFastTable(codeLengths);
    return true;
}

// Codes are assigned in canonical order, first bit in the code's top position; the
// stream delivers that first bit lowest, so each code is entered bit-reversed.
void HuffmanTable::buildFastTable(const std::vector<uint8_t>& codeLengths) {
    fast_.assign(size_t{1} << kFastBits, 0);
    uint32_t nextCode[kMaxCodeLength + 2] = {};
    uint32_t code = 0;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        code = (code + countPerLength_[length - 1]) << 1;
        nextCode[length] = code;
    }
    for (size_t symbol = 0; symbol < codeLengths.size(); ++symbol) {
        const unsigned length = codeLengths[symbol];
        if (length == 0) continue;
        const uint32_t assigned = nextCode[length]++;
        if (length > kFastBits) continue;
        uint32_t reversed = 0;
        for (unsigned bit = 0; bit < length; ++bit) reversed |= ((assigned >> bit) & 1) << (length - 1 - bit);
        // A short code leaves the higher index bits free, so it fills every slot that ends in it:
        // code 110 is entered as 011 and takes 1024 of the 8192 slots. The length is at least 1,
        // so even symbol 0 gives a nonzero entry.
        for (uint32_t high = 0; high < (1u << (kFastBits - length)); ++high)
            fast_[reversed | (high << length)] = static_cast<uint32_t>(symbol) | length << 16;
    }
}

// Codes longer than the table covers: the peeked bits (the stream's next bit lowest, the
// code's first bit) are turned round once, and each longer length's code read off the top.
int HuffmanTable::decodeLong(BitReader& bits) const {
    const uint32_t next = bits.peekBits(kMaxCodeLength);
    uint32_t reversed = 0;
    for (unsigned bit = 0; bit < kMaxCodeLength; ++bit) reversed |= ((next >> bit) & 1) << (kMaxCodeLength - 1 - bit);
    for (unsigned length = kFastBits + 1; length <= kMaxCodeLength; ++length) {
        const int code = static_cast<int>(reversed >> (kMaxCodeLength - length));
        // The difference cannot be negative: the fast table has ruled out the shorter codes, and
        // bits that lie past all codes of one length start at or above the first code of the next.
        if (code - firstCode_[length] < countPerLength_[length]) {
            bits.skipBits(length);
            return bits.overrun() ? -1 : symbolsByCode_[firstIndex_[length] + (code - firstCode_[length])];
        }
    }
    bits.skipBits(kMaxCodeLength);
    return -1;
}

bool HuffmanTable::read(BitReader& bits) {
    const unsigned usedSymbols = bits.getBits(14);
    const unsigned codeLengthCodes = bits.getBits(5);
    if (usedSymbols == 0 || codeLengthCodes == 0 || codeLengthCodes > kCodeLengthSymbols) return false;

    std::vector<uint8_t> codeLengthLengths(kCodeLengthSymbols, 0);
    // Lengths not sent stay 0. With three bits each they reach 7 at most, so this code fits
    // entirely in the fast table.
    for (unsigned i = 0; i < codeLengthCodes; ++i) codeLengthLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(bits.getBits(3));
    HuffmanTable codeLengthCode;
    if (!codeLengthCode.build(codeLengthLengths)) return false;

    std::vector<uint8_t> lengths;
    lengths.reserve(usedSymbols);
    while (lengths.size() < usedSymbols) {
        const int symbol = codeLengthCode.decode(bits);
        if (symbol < 0) return false;
        if (symbol <= static_cast<int>(kMaxCodeLength)) {
            lengths.push_back(static_cast<uint8_t>(symbol));
            continue;
        }
        const Run run = runOf(symbol);
        const unsigned count = bits.getBits(run.extraBits) + run.minimum;
        // A run may not go past the declared symbol count, which also bounds how far `lengths` can
        // grow.
        if (lengths.size() + count > usedSymbols) return false;
        uint8_t value = 0;
        if (run.repeatsPrevious) {
            // A repeat needs a nonzero length before it; zeros have run symbols of their own.
            if (lengths.empty() || lengths.back() == 0) return false;
            value = lengths.back();
        }
        lengths.insert(lengths.end(), count, value);
    }
    return !bits.overrun() && build(lengths);
}

}  // namespace kite::basis
