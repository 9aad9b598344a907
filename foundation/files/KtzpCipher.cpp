/*
 * Undoes the XOR masking of a payload with a key stream shared by the whole process. One mutex
 * guards the key, the stream and the flag that says whether they match. Setting a new key only
 * clears the flag; the next `decipher` rebuilds the stream.
 */
#include "foundation/files/KtzpCipher.h"

#include <cstring>

namespace kite {

std::mutex KtzpCipher::_mutex;
std::array<uint32_t, 4> KtzpCipher::_key = {0, 0, 0, 0};
std::array<uint32_t, KtzpCipher::kStreamWords> KtzpCipher::_stream = {};
bool KtzpCipher::_streamDerived = false;

namespace {

constexpr uint32_t kXxteaDelta = 0x9e3779b9;

// Corrected block TEA (XXTEA) encryption of `v` in place.
void xxteaEncrypt(uint32_t* v, size_t n, const std::array<uint32_t, 4>& key) {
    // For the 1024 words used here 52 / 1024 is 0, so six rounds run.
    unsigned rounds = 6 + 52 / n;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    uint32_t y = 0;
    // Captures by reference: `y`, `z` and `sum` must be up to date before each call.
    auto mix = [&](size_t p, uint32_t e) {
        return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
    };
    while (rounds-- > 0) {
        sum += kXxteaDelta;
        uint32_t e = (sum >> 2) & 3;
        size_t p = 0;
        for (; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += mix(p, e);
        }
        // The last word takes the first as its neighbour, with `p` now at n - 1.
        y = v[0];
        z = v[n - 1] += mix(p, e);
    }
}

void xorWord(unsigned char* bytes, size_t index, uint32_t streamWord) {
    // Copying through `memcpy` lets the payload start at any alignment.
    uint32_t word;
    memcpy(&word, bytes + index * 4, 4);
    word ^= streamWord;
    memcpy(bytes + index * 4, &word, 4);
}

}  // namespace

void KtzpCipher::setKey(const std::array<uint32_t, 4>& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (key == _key) return;
    _key = key;
    _streamDerived = false;
}

// The caller must hold `_mutex`, which cannot be locked twice. The encryption works in place, so
// the stream has to be zeroed first.
void KtzpCipher::deriveStreamLocked() {
    _stream.fill(0);
    xxteaEncrypt(_stream.data(), _stream.size(), _key);
    _streamDerived = true;
}

void KtzpCipher::decipher(unsigned char* bytes, size_t wordCount) {
    // Image workers may meet their first KTZp texture at the same time.
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_streamDerived) deriveStreamLocked();
    size_t streamIndex = 0;
    auto nextStreamWord = [&] {
        uint32_t word = _stream[streamIndex];
        streamIndex = (streamIndex + 1) % kStreamWords;
        return word;
    };
    // With 700 words, words 0 to 511 are deciphered, then 512, 576 and 640, using 515 stream
    // words. The stream starts over after 1024.
    size_t i = 0;
    for (; i < wordCount && i < kFullyEncipheredWords; ++i) xorWord(bytes, i, nextStreamWord());
    for (; i < wordCount; i += kSparseDistance) xorWord(bytes, i, nextStreamWord());
}

}  // namespace kite
