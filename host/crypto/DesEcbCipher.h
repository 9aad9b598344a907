#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kite {
namespace host {

// Single DES in ECB mode with PKCS#7 padding, as the platform's symmetric cipher call
// offers it. DES lives in OpenSSL 3's legacy provider; it is loaded into a library context
// of this class's own, so the rest of the process keeps the default algorithm set.
class DesEcbCipher {
public:
    static constexpr size_t kKeySize = 8;
    using Bytes = std::vector<uint8_t>;

    // The first eight bytes of the key; a shorter key is filled up with zero bytes.
    explicit DesEcbCipher(const std::string& key);

    // None when the cipher cannot run (the legacy provider missing) or the padding is wrong.
    std::optional<Bytes> encrypt(const Bytes& plain) const;
    std::optional<Bytes> decrypt(const Bytes& cipherText) const;

    // Whether the legacy provider could be loaded at all.
    static bool isAvailable();

private:
    std::optional<Bytes> run(const Bytes& input, bool encrypting) const;

    uint8_t _key[kKeySize] = {};
};

}  // namespace host
}  // namespace kite
