/*
 * Checks the cipher from both sides: text encrypted here must come back unchanged, and blocks or
 * keys that cannot be right must be refused. encrypt returns a vector, while decrypt hands back a
 * raw buffer and a length, or null when it refuses. decryptToString turns that into a string and a
 * flag, so the tests do not handle the buffer themselves.
 */
#include "foundation/cipher/XxteaCipher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::vector<unsigned char> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The buffer belongs to the caller and is released with free. The flag is needed because a refusal
// and an empty plaintext would both give an empty string.
std::string decryptToString(const std::vector<unsigned char>& cipher, const std::string& key, bool* ok) {
    uint32_t length = 0;
    unsigned char* plain = XxteaCipher::decrypt(cipher.data(), uint32_t(cipher.size()),
                                                reinterpret_cast<const unsigned char*>(key.data()),
                                                uint32_t(key.size()), &length);
    *ok = plain != nullptr;
    if (plain == nullptr) return {};
    // This reads one byte past the reported length, so decrypt must allocate at least length + 1
    // bytes.
    EXPECT_EQ(plain[length], 0) << "the plaintext is NUL-terminated";
    std::string text(reinterpret_cast<char*>(plain), length);
    free(plain);
    return text;
}

TEST(XxteaCipher, RoundTripsEveryPaddingLength) {
    // The lengths 1 to 5 and 18 cover every remainder modulo the four-byte word.
    for (const std::string text : {"a", "ab", "abc", "abcd", "abcde", "console.log('hi');"}) {
        const auto cipher = XxteaCipher::encrypt(reinterpret_cast<const unsigned char*>(text.data()),
                                                 uint32_t(text.size()),
                                                 reinterpret_cast<const unsigned char*>("secret"), 6);
        bool ok = false;
        EXPECT_EQ(decryptToString(cipher, "secret", &ok), text);
        EXPECT_TRUE(ok) << text;
    }
}

TEST(XxteaCipher, EmptyPayloadHasNoBlock) {
    EXPECT_TRUE(XxteaCipher::encrypt(reinterpret_cast<const unsigned char*>(""), 0, nullptr, 0).empty());
}

TEST(XxteaCipher, UsesOnlyTheFirstSixteenKeyBytes) {
    // The key has 19 bytes here and 16 below, so the tail XYZ must not matter.
    const auto cipher = XxteaCipher::encrypt(bytes("payload").data(), 7,
                                             reinterpret_cast<const unsigned char*>("0123456789abcdefXYZ"), 19);
    bool ok = false;
    EXPECT_EQ(decryptToString(cipher, "0123456789abcdef", &ok), "payload");
    EXPECT_TRUE(ok);
}

TEST(XxteaCipher, ShortKeysArePaddedWithZeros) {
    const auto cipher = XxteaCipher::encrypt(bytes("payload").data(), 7, nullptr, 0);
    bool ok = false;
    EXPECT_EQ(decryptToString(cipher, std::string(16, '\0'), &ok), "payload");
    EXPECT_TRUE(ok);
}

TEST(XxteaCipher, RefusesBlocksThatCannotHoldALengthWord) {
    // Starts as true, so the call itself has to clear it.
    bool ok = true;
    // Four bytes are a single word, which leaves no room for data beside the length.
    for (size_t size : {0u, 1u, 4u}) {
        decryptToString(std::vector<unsigned char>(size, 0x41), "k", &ok);
        EXPECT_FALSE(ok) << size;
    }
}

TEST(XxteaCipher, RefusesAWrongKey) {
    const std::string text(64, 'x');
    // Both keys are five bytes long, so only their content differs.
    const auto cipher =
        XxteaCipher::encrypt(bytes(text).data(), uint32_t(text.size()), reinterpret_cast<const unsigned char*>("right"), 5);
    bool ok = true;
    decryptToString(cipher, "wrong", &ok);
    EXPECT_FALSE(ok) << "a length word that does not fit the block is refused";
}

}  // namespace
