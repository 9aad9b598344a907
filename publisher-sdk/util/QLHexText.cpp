/*
 * Converts between bytes and hexadecimal text, one byte to two digits. Reading accepts both letter
 * cases and never fails, so a caller that must reject malformed text has to check it beforehand.
 */
#include "publisher-sdk/util/QLHexText.h"

namespace kite {
namespace sdk {

namespace {
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}
}  // namespace

std::string QLHexText::lowerHex(const uint8_t* bytes, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

std::optional<std::string> QLHexText::fromBytes(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return std::nullopt;
    return lowerHex(bytes.data(), bytes.size());
}

std::vector<uint8_t> QLHexText::toBytes(const std::string& text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    // Comparing i + 1 with the size, rather than i with size - 1, avoids unsigned wrap-around on
    // an empty text.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        // The first digit is the high half: "4f" gives 4 << 4 | 15, which is 79.
        bytes.push_back(static_cast<uint8_t>(digitValue(text[i]) << 4 | digitValue(text[i + 1])));
    }
    return bytes;
}

}  // namespace sdk
}  // namespace kite
