#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "host/ui/Font.h"

namespace kite {
namespace sdk {

// The SDK's text helpers: digests, form encoding, JSON, DES with hexadecimal text, and the
// validators that decide whether an input is well formed before any request is sent.
// Pure functions of their arguments.
class QLStringUtils {
public:
    // 32 lower-case hexadecimal digits of the MD5 of the text's bytes up to the first zero byte.
    static std::string md5Str(const std::string& text);
    // Form-body percent-encoding: letters, digits and "-._~" stay, a blank becomes "+",
    // every other byte "%XX".
    static std::string encodeString(const std::string& text);
    // The text parsed as JSON; an empty dictionary when it is not JSON.
    static Value toJsonDic(const std::string& text);

    // Texts longer than this many UTF-16 units are never valid.
    static constexpr uint64_t kLongestVerifiedText = 256;

    // Valid when at least minLength UTF-16 units long, at most kLongestVerifiedText, and
    // wholly matched by the expression.
    static bool verifyParameter(const std::string& text, const std::string& expression, uint64_t minLength);
    static bool isRegularPhoneNO(const std::string& text);
    static bool isRegularUserName(const std::string& text);
    static bool isRegularPassword(const std::string& text);
    static bool isRegularIdCardNum(const std::string& text);
    static bool isRegularEmail(const std::string& text);

    // DES-ECB/PKCS#7 with the first eight bytes of the key; lower-case hexadecimal text.
    static std::optional<std::string> encryptUseDesWithKey(const std::string& text, const std::string& key);
    // None for an empty text, when the cipher fails or the plain bytes are not UTF-8.
    static std::optional<std::string> decryptUseDesWithKey(const std::string& hexText, const std::string& key);

    // The width (or height) the text needs drawn with the font in a box of the given height
    // (or width) and no limit the other way, lines laid out from the origin; rounded up.
    static double widthForStringWithFontSize(const std::string& text, const host::Font& font, float height);
    static double heightForStringWithFontSize(const std::string& text, const host::Font& font, float width);

    static size_t utf16Length(const std::string& text);
    static bool isValidUtf8(const std::string& text);
};

}  // namespace sdk
}  // namespace kite
