/*
 * Turns Base64 text into bytes and back. Decoding looks each character up in a table derived from
 * the alphabet, collects four 6-bit values into 24 bits and writes them as three bytes; encoding
 * does the reverse. The allocating variant sizes its buffer with base64DecodedCapacity and leaves
 * the work to base64Decode.
 */
#include "foundation/Base64.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace kite {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char kPadding = '=';
constexpr int kNotInAlphabet = -1;

// Built once at compile time and never written, so concurrent decodes share it safely.
constexpr std::array<int, 256> makeDecodeTable() {
    std::array<int, 256> table{};
    // Zero is the value of "A", so unused entries need a mark of their own.
    for (int& entry : table) entry = kNotInAlphabet;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<int, 256> kDecodeTable = makeDecodeTable();

}  // namespace

// Dividing first keeps the product from overflowing. Length 3 gives 1 and length 8 gives 7.
unsigned int base64DecodedCapacity(unsigned int length) { return length / 4 * 3 + 1; }

int base64Decode(const unsigned char* input, unsigned int length, unsigned char* output,
                 unsigned int* outputLength) {
    unsigned int written = 0;
    unsigned int accumulator = 0;
    int charactersInGroup = 0;
    unsigned int index = 0;
    for (; index < length && input[index] != kPadding; ++index) {
        int value = kDecodeTable[input[index]];
        // A skipped character does not count towards the group, so line breaks may fall inside
        // one.
        if (value == kNotInAlphabet) continue;
        accumulator = (accumulator << 6) | static_cast<unsigned int>(value);
        if (++charactersInGroup == 4) {
            output[written++] = static_cast<unsigned char>(accumulator >> 16);
            output[written++] = static_cast<unsigned char>(accumulator >> 8);
            output[written++] = static_cast<unsigned char>(accumulator);
            accumulator = 0;
            charactersInGroup = 0;
        }
    }
    int errors = 0;
    // Without padding a partial final group is dropped silently.
    if (index < length) {
        switch (charactersInGroup) {
            case 1:
                fputs("base64Decode: encoding incomplete: at least 2 bits missing", stderr);
                errors = 1;
                break;
            // Two characters carry 12 bits, one byte and 4 bits of filler: "TQ==" collects 19 and
            // 16, which make 1232, and 1232 >> 4 is 77, "M".
            case 2: output[written++] = static_cast<unsigned char>(accumulator >> 4); break;
            case 3:
                // Three characters carry 18 bits, two bytes and 2 bits of filler, so "TWE=" gives
                // "Ma".
                output[written++] = static_cast<unsigned char>(accumulator >> 10);
                output[written++] = static_cast<unsigned char>(accumulator >> 2);
                break;
            default: break;
        }
    }
    *outputLength = written;
    return errors;
}

int base64DecodeAlloc(const unsigned char* input, unsigned int length, unsigned char** output) {
    *output = static_cast<unsigned char*>(malloc(base64DecodedCapacity(length)));
    if (*output == nullptr) return 0;
    unsigned int decodedLength = 0;
    if (base64Decode(input, length, *output, &decodedLength) != 0) {
        free(*output);
        *output = nullptr;
        return 0;
    }
    // Empty input also returns 0, but with a buffer that the caller must still free.
    return static_cast<int>(decodedLength);
}

std::string base64Encode(const unsigned char* input, size_t length) {
    std::string encoded;
    // Rounded up to whole groups: 4 bytes need 8 characters.
    encoded.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        const size_t left = length - i;
        // Bytes past the end count as zero bits. A lone "M", 77, gives the indices 19 and 16, then
        // two paddings: "TQ==".
        const unsigned int group = (unsigned(input[i]) << 16) | (left > 1 ? unsigned(input[i + 1]) << 8 : 0u) |
                                   (left > 2 ? unsigned(input[i + 2]) : 0u);
        encoded += kAlphabet[(group >> 18) & 63];
        encoded += kAlphabet[(group >> 12) & 63];
        encoded += left > 1 ? kAlphabet[(group >> 6) & 63] : char(kPadding);
        encoded += left > 2 ? kAlphabet[group & 63] : char(kPadding);
    }
    return encoded;
}

}  // namespace kite
