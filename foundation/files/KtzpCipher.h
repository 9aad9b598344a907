#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace kite {

// Deciphers the payload of KTZp containers. The key stream is the XXTEA encryption of
// 1024 zero words under a 128-bit key; it is derived on first use and cached until the
// key changes. The key is a process-wide setting (all zero unless a product sets it).
class KtzpCipher {
public:
    static constexpr size_t kStreamWords = 1024;
    static constexpr size_t kFullyEncipheredWords = 512;
    static constexpr size_t kSparseDistance = 64;

    static void setKey(const std::array<uint32_t, 4>& key);
    // Deciphers `wordCount` native-order 32-bit words starting at `bytes`, in place.
    static void decipher(unsigned char* bytes, size_t wordCount);

private:
    static void deriveStreamLocked();

    static std::mutex _mutex;
    static std::array<uint32_t, 4> _key;
    static std::array<uint32_t, kStreamWords> _stream;
    static bool _streamDerived;
};

}  // namespace kite
