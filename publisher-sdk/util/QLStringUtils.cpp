/*
 * Gathers the text operations that requests and input fields share. The validators all go through
 * verifyParameter, which measures the text with utf16Length before running a regular expression.
 * utf16Length and isValidUtf8 share one UTF-8 decoder, but the first counts past malformed bytes
 * while the second stops at them. The DES pair exchanges hexadecimal text through QLHexText, and
 * decryption accepts only plain bytes that pass isValidUtf8.
 */
#include "publisher-sdk/util/QLStringUtils.h"

#include <cmath>
#include <cstring>
#include <regex>

#include "host/crypto/DesEcbCipher.h"
#include "host/crypto/Digest.h"
#include "host/ui/TextLayout.h"
#include "publisher-sdk/util/QLHexText.h"
#include "publisher-sdk/util/QLJson.h"

namespace kite {
namespace sdk {

namespace {

// Explicit ASCII ranges keep the result independent of the locale, which isalnum would not.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Decodes one UTF-8 sequence at text[index]; the number of bytes, or 0 when malformed.
size_t utf8SequenceLength(const std::string& text, size_t index, uint32_t& codePoint) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(index);
    // The lead byte's high bits give the length: 0xxxxxxx is one byte, 110 two, 1110 three, 11110
    // four. A stray continuation byte matches none and gives 0.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || index + length > text.size()) return 0;
    // The mask strips the length bits, leaving 5, 4 or 3 payload bits for two, three or four
    // bytes. E2 82 AC starts with 2 and grows through 0x82 to 0x20AC.
    codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(index + i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(index + i) & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length, so overlong forms are
    // refused: C0 80 decodes to 0, which is below 0x80. Surrogates and values above 0x10FFFF are
    // refused too.
    static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string QLStringUtils::md5Str(const std::string& text) {
    const size_t length = std::strlen(text.c_str());
    const host::Digest::Md5 digest = host::Digest::md5(text.data(), length);
    return QLHexText::lowerHex(digest.data(), digest.size());
}

std::string QLStringUtils::encodeString(const std::string& text) {
    static const char upperHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            encoded.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            encoded.push_back('+');
        } else {
            encoded.push_back('%');
            // Works byte by byte, so a two-byte character such as C3 A9 becomes "%C3%A9".
            encoded.push_back(upperHex[c >> 4]);
            encoded.push_back(upperHex[c & 15]);
        }
    }
    return encoded;
}

Value QLStringUtils::toJsonDic(const std::string& text) {
    std::optional<Value> parsed = QLJson::parse(text);
    // Only a parse failure gives the empty dictionary. Valid JSON of another kind is returned as
    // it is, so "[1]" yields a vector and callers must check the type before reading members.
    if (!parsed) return Value(ValueMap());
    return *parsed;
}

bool QLStringUtils::verifyParameter(const std::string& text, const std::string& expression, uint64_t minLength) {
    const uint64_t length = utf16Length(text);
    if (length < minLength) return false;
    // The regular expression engine recurses once per character, so a long text typed or
    // pasted into a field would exhaust the stack. Nothing these validators accept is
    // that long (an e-mail address, the longest, has at most 254 characters).
    if (length > kLongestVerifiedText) return false;
    // regex_match requires the whole text to match, even without the anchors. The expression is
    // compiled on each call, and a malformed one throws std::regex_error.
    return std::regex_match(text, std::regex(expression, std::regex::ECMAScript));
}

// A 1 followed by ten digits, eleven in all.
bool QLStringUtils::isRegularPhoneNO(const std::string& text) { return verifyParameter(text, "^1\\d{10}$", 0); }

bool QLStringUtils::isRegularUserName(const std::string& text) { return isRegularPassword(text); }

bool QLStringUtils::isRegularPassword(const std::string& text) {
    // The two lookaheads refuse texts of digits only and of letters only, so at least one of each
    // is required: "abc123" passes, "abcdef" and "123456" do not.
    return verifyParameter(text, "^(?![0-9]+$)(?![a-zA-Z]+$)[0-9A-Za-z]{6,18}$", 6);
}

bool QLStringUtils::isRegularIdCardNum(const std::string& text) {
    // Either 15 digits, or 17 digits and a last character that is a digit or X. Only the shape is
    // tested; no check digit is computed.
    return verifyParameter(text, "^(\\d{15}|\\d{17}[0-9Xx])$", 15);
}

bool QLStringUtils::isRegularEmail(const std::string& text) {
    return verifyParameter(text, "^[(.)a-zA-Z0-9_-]+@[a-zA-Z0-9_-]+(\\.[a-zA-Z0-9_-]+)+$", 0);
}

std::optional<std::string> QLStringUtils::encryptUseDesWithKey(const std::string& text, const std::string& key) {
    const host::DesEcbCipher cipher(key);
    std::optional<host::DesEcbCipher::Bytes> cipherText = cipher.encrypt(host::DesEcbCipher::Bytes(text.begin(), text.end()));
    if (!cipherText) return std::nullopt;
    return QLHexText::lowerHex(cipherText->data(), cipherText->size());
}

std::optional<std::string> QLStringUtils::decryptUseDesWithKey(const std::string& hexText, const std::string& key) {
    if (hexText.empty()) return std::nullopt;
    const host::DesEcbCipher::Bytes bytes = QLHexText::toBytes(hexText);
    const host::DesEcbCipher cipher(key);
    std::optional<host::DesEcbCipher::Bytes> plain = cipher.decrypt(bytes);
    if (!plain) return std::nullopt;
    std::string text(plain->begin(), plain->end());
    // Bytes that decrypt without a cipher error can still be meaningless, for instance under
    // another key, so they become text only when they form valid UTF-8.
    if (!isValidUtf8(text)) return std::nullopt;
    return text;
}

size_t QLStringUtils::utf16Length(const std::string& text) {
    size_t units = 0;
    for (size_t index = 0; index < text.size();) {
        uint32_t codePoint = 0;
        const size_t length = utf8SequenceLength(text, index, codePoint);
        if (length == 0) {
            // A malformed byte counts as one unit and the scan resumes at the next byte, so the
            // loop always advances.
            ++units;
            ++index;
            continue;
        }
        // Code points from 0x10000 up take a surrogate pair in UTF-16, so U+1F600 counts as two.
        units += codePoint >= 0x10000 ? 2 : 1;
        index += length;
    }
    return units;
}

bool QLStringUtils::isValidUtf8(const std::string& text) {
    for (size_t index = 0; index < text.size();) {
        uint32_t codePoint = 0;
        const size_t length = utf8SequenceLength(text, index, codePoint);
        if (length == 0) return false;
        index += length;
    }
    return true;
}

double QLStringUtils::widthForStringWithFontSize(const std::string& text, const host::Font& font, float height) {
    host::TextLayout::Style style;
    style.font = font;
    // Narrowing to float before rounding up drops tiny measuring residues: 20.000000001 becomes
    // 20, where rounding the double would give 21.
    return std::ceil(static_cast<float>(host::TextLayout::measure(text, style).width));
}

double QLStringUtils::heightForStringWithFontSize(const std::string& text, const host::Font& font, float width) {
    host::TextLayout::Style style;
    style.font = font;
    // The wrap width is what makes long lines break, so the measured height covers all the
    // resulting lines.
    style.wrapWidth = width;
    return std::ceil(static_cast<float>(host::TextLayout::measure(text, style).height));
}

}  // namespace sdk
}  // namespace kite
