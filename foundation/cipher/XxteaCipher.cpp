/*
 * Enciphers and deciphers byte buffers with XXTEA. Both directions pack the bytes into words,
 * derive the four key words and run the cipher in place over the word vector. Encryption appends
 * the length word before mixing, so the length is enciphered too; decryption can therefore check
 * it only after unmixing. Nothing is kept between calls, and the caller releases the buffer from
 * decrypt with free.
 */
#include "foundation/cipher/XxteaCipher.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kDelta = 0x9e3779b9u;

struct Key {
    uint32_t words[4];
};

// A null key gives four zero words, whatever keyLength says.
Key makeKey(const unsigned char* key, uint32_t keyLength) {
    unsigned char padded[16] = {0};
    if (key != nullptr) memcpy(padded, key, keyLength < 16 ? keyLength : 16);
    Key result;
    for (int i = 0; i < 4; ++i) {
        result.words[i] = uint32_t(padded[i * 4]) | uint32_t(padded[i * 4 + 1]) << 8 |
                          uint32_t(padded[i * 4 + 2]) << 16 | uint32_t(padded[i * 4 + 3]) << 24;
    }
    return result;
}

std::vector<uint32_t> toWords(const unsigned char* data, uint32_t length) {
    std::vector<uint32_t> words((length + 3) / 4, 0);
    // The first byte lands in the lowest bits: bytes 01 02 03 04 05 become 0x04030201 and
    // 0x00000005.
    for (uint32_t i = 0; i < length; ++i) words[i / 4] |= uint32_t(data[i]) << ((i % 4) * 8);
    return words;
}

inline uint32_t mix(uint32_t y, uint32_t z, uint32_t sum, uint32_t p, uint32_t e, const Key& k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k.words[(p & 3) ^ e] ^ z));
}

// Needs at least two words, which encrypt ensures by adding the length word. Short blocks get more
// rounds: 2 words take 32, 53 or more take 6.
void encipherWords(std::vector<uint32_t>& v, const Key& k) {
    const uint32_t n = uint32_t(v.size());
    uint32_t rounds = 6 + 52 / n;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    while (rounds-- > 0) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        uint32_t p = 0;
        for (; p < n - 1; ++p) {
            const uint32_t y = v[p + 1];
            z = v[p] += mix(y, z, sum, p, e, k);
        }
        const uint32_t y = v[0];
        z = v[n - 1] += mix(y, z, sum, p, e, k);
    }
}

void decipherWords(std::vector<uint32_t>& v, const Key& k) {
    const uint32_t n = uint32_t(v.size());
    uint32_t rounds = 6 + 52 / n;
    // Starts from the sum that enciphering ended with, modulo 2^32, and counts down.
    uint32_t sum = rounds * kDelta;
    uint32_t y = v[0];
    while (rounds-- > 0) {
        const uint32_t e = (sum >> 2) & 3;
        uint32_t p = n - 1;
        // Runs from the last word to the first, so y is already restored while z is still
        // enciphered, the same pair that enciphering mixed in.
        for (; p > 0; --p) {
            const uint32_t z = v[p - 1];
            y = v[p] -= mix(y, z, sum, p, e, k);
        }
        const uint32_t z = v[n - 1];
        y = v[0] -= mix(y, z, sum, p, e, k);
        sum -= kDelta;
    }
}

}  // namespace

unsigned char* XxteaCipher::decrypt(const unsigned char* data, uint32_t dataLength,
                                    const unsigned char* key, uint32_t keyLength,
                                    uint32_t* outLength) {
    if (outLength != nullptr) *outLength = 0;
    if (data == nullptr) return nullptr;
    std::vector<uint32_t> words = toWords(data, dataLength);
    const uint32_t n = uint32_t(words.size());
    if (n < 2) return nullptr;
    decipherWords(words, makeKey(key, keyLength));

    // The last word holds the payload length; only values that fit the padding are valid.
    const uint64_t m = words[n - 1];
    // With n = 3 only lengths 5 to 8 pass. The 64-bit sums cannot wrap for a huge length word.
    if (m + 7 < uint64_t(4) * n || m > uint64_t(4) * n - 4) return nullptr;

    auto* plain = static_cast<unsigned char*>(malloc(size_t(m) + 1));
    if (plain == nullptr) return nullptr;
    for (uint32_t i = 0; i < m; ++i) plain[i] = static_cast<unsigned char>(words[i / 4] >> ((i % 4) * 8));
    plain[m] = 0;
    if (outLength != nullptr) *outLength = uint32_t(m);
    return plain;
}

std::vector<unsigned char> XxteaCipher::encrypt(const unsigned char* data, uint32_t dataLength,
                                                const unsigned char* key, uint32_t keyLength) {
    // An empty payload would make a one-word block, which no reader accepts.
    if (data == nullptr || dataLength == 0) return {};
    std::vector<uint32_t> words = toWords(data, dataLength);
    words.push_back(dataLength);
    encipherWords(words, makeKey(key, keyLength));
    std::vector<unsigned char> out(words.size() * 4);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<unsigned char>(words[i / 4] >> ((i % 4) * 8));
    return out;
}
