#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kite {
namespace sdk {

// The hexadecimal text of the DES string category: two lower-case digits per byte, high
// half first; read back pairwise, a character that is no digit counting as 0 and a last
// unpaired one ignored.
class QLHexText {
public:
    // None for no bytes.
    static std::optional<std::string> fromBytes(const std::vector<uint8_t>& bytes);
    static std::string lowerHex(const uint8_t* bytes, size_t length);
    static std::vector<uint8_t> toBytes(const std::string& text);
};

}  // namespace sdk
}  // namespace kite
