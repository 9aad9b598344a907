#pragma once

#include <cstdint>
#include <vector>

// XXTEA (corrected block TEA) over little-endian 32-bit words, as used by enciphered
// ".jsc" scripts. The key is always 16 bytes: longer keys contribute their first 16,
// shorter ones are padded with zero bytes.
class XxteaCipher {
public:
    // Deciphers a block laid out as payload, zero padding to a multiple of 4 and a
    // trailing 32-bit length word. Returns a malloc'd buffer of *outLength + 1 bytes whose
    // last byte is 0, or null when the block is too short or its length word is invalid.
    static unsigned char* decrypt(const unsigned char* data, uint32_t dataLength,
                                  const unsigned char* key, uint32_t keyLength,
                                  uint32_t* outLength);

    // The reverse of decrypt: builds the padded, length-terminated block around the payload
    // and enciphers it. An empty payload cannot be represented and gives an empty result.
    static std::vector<unsigned char> encrypt(const unsigned char* data, uint32_t dataLength,
                                              const unsigned char* key, uint32_t keyLength);
};
