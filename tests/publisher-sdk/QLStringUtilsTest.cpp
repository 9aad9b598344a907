/*
 * Pins down the SDK's text helpers: digests, form encoding, input validators, the DES text cipher,
 * and conversions between JSON, dictionaries and sorted key-value text. Most tests walk a table of
 * inputs and expected results and print the input on failure, so a new case is one more row. The
 * cipher and JSON tests also check how bad input is signalled: by an empty optional, an empty map
 * or an empty string.
 */
#include <gtest/gtest.h>

#include "publisher-sdk/util/QLDictionaryUtils.h"
#include "publisher-sdk/util/QLStringUtils.h"

namespace kite {
namespace sdk {
namespace {

TEST(QLStringUtilsTest, Md5GivesTheStandardDigestsInLowerCase) {
    // The inputs are std::string rather than const char* so that the last row can carry a zero
    // byte; its explicit length of 7 keeps \"def\" in the input, yet the digest equals that of
    // \"abc\".
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Up to the first zero byte.
        {std::string("abc\0def", 7), "900150983cd24fb0d6963f7d28e17f72"},
    };
    for (const auto& entry : cases) EXPECT_EQ(QLStringUtils::md5Str(entry.first), entry.second) << entry.first;
}

TEST(QLStringUtilsTest, FormEncodingKeepsOnlyUnreservedCharacters) {
    // A blank becomes a plus sign, so a literal plus has to become %2B or the two could not be
    // told apart. Characters outside ASCII are escaped byte by byte: the three UTF-8 bytes e4 b8
    // ad give three upper-case escapes.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"-._~", "-._~"},
        {"a b&c", "a+b%26c"},
        {"+", "%2B"},
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {"\xe4\xb8\xad", "%E4%B8%AD"},
        {"AZaz09", "AZaz09"},
    };
    for (const auto& entry : cases) EXPECT_EQ(QLStringUtils::encodeString(entry.first), entry.second) << entry.first;
}

TEST(QLStringUtilsTest, ValidatorsAcceptOnlyWellFormedInput) {
    struct Case {
        // A plain function pointer lets one loop run rows for different validators.
        bool (*validator)(const std::string&);
        std::string text;
        bool valid;
    };
    // The rows sit on both sides of each limit. Passwords of 6 and 18 characters pass while 5 and
    // 19 fail, and letters and digits must both occur. Identity numbers have 15 or 18 characters,
    // the longer form may end in X of either case. The mail suffix is 17 characters long, so 230
    // letters make 247 and pass, while 240 make 257 and fail.
    const Case cases[] = {
        {QLStringUtils::isRegularPhoneNO, "13812345678", true},
        {QLStringUtils::isRegularPhoneNO, "23812345678", false},
        {QLStringUtils::isRegularPhoneNO, "1381234567", false},
        {QLStringUtils::isRegularPhoneNO, "138123456789", false},
        {QLStringUtils::isRegularPhoneNO, "1381234567a", false},
        {QLStringUtils::isRegularPassword, "abc123", true},
        {QLStringUtils::isRegularPassword, "a1x0j8e4n4x2u3v8n2", true},
        {QLStringUtils::isRegularPassword, "123456", false},
        {QLStringUtils::isRegularPassword, "abcdef", false},
        {QLStringUtils::isRegularPassword, "ab123", false},
        {QLStringUtils::isRegularPassword, "a1g4d8w3n0g5t4c9t0z", false},
        {QLStringUtils::isRegularPassword, "abc 123", false},
        {QLStringUtils::isRegularPassword, "abc!123", false},
        {QLStringUtils::isRegularUserName, "player7", true},
        {QLStringUtils::isRegularUserName, "player", false},
        {QLStringUtils::isRegularIdCardNum, "110101800101001", true},
        {QLStringUtils::isRegularIdCardNum, "110101198001010011", true},
        {QLStringUtils::isRegularIdCardNum, "11010119800101001X", true},
        {QLStringUtils::isRegularIdCardNum, "11010119800101001x", true},
        {QLStringUtils::isRegularIdCardNum, "1101011980010100", false},
        {QLStringUtils::isRegularIdCardNum, "11010119800101001Y", false},
        {QLStringUtils::isRegularEmail, "kite.player(1)@mail.example.com", true},
        {QLStringUtils::isRegularEmail, "player@localhost", false},
        {QLStringUtils::isRegularEmail, "pl ayer@mail.com", false},
        {QLStringUtils::isRegularEmail, std::string(240, 'a') + "@mail.example.com", false},
        {QLStringUtils::isRegularEmail, std::string(230, 'a') + "@mail.example.com", true},
        // Texts a field can hold but no validator accepts are refused without running out
        // of stack.
        {QLStringUtils::isRegularEmail, std::string(100000, 'a') + "@mail.example.com", false},
        {QLStringUtils::isRegularPassword, std::string(100000, '1'), false},
    };
    // Only the first 40 characters go into the message, as two rows hold about 100000.
    for (const Case& entry : cases) EXPECT_EQ(entry.validator(entry.text), entry.valid) << entry.text.substr(0, 40);
}

TEST(QLStringUtilsTest, MinimumLengthCountsUtf16Units) {
    // One character outside the basic plane is two units.
    EXPECT_TRUE(QLStringUtils::verifyParameter("\xf0\x9f\x98\x80", ".*", 2));
    // This character takes three bytes in UTF-8 but a single UTF-16 unit, so a check that counted
    // bytes would wrongly accept it for a minimum of two.
    EXPECT_FALSE(QLStringUtils::verifyParameter("\xe4\xb8\xad", ".*", 2));
}

TEST(QLStringUtilsTest, DesMatchesTheResolversCipherAndRoundTrips) {
    EXPECT_EQ(QLStringUtils::encryptUseDesWithKey("", "12345678"), "feb959b7d4642fcb");
    // Only the first eight bytes of the key count; a short key is zero-filled.
    EXPECT_EQ(QLStringUtils::encryptUseDesWithKey("", "12345678-and-more"), "feb959b7d4642fcb");
    // The text is 13 bytes, padded to two blocks of eight; 16 bytes written as hex make 32 digits.
    EXPECT_EQ(QLStringUtils::encryptUseDesWithKey("sdk.kite.test", "1234")->size(), 32u);
    // The texts cover less than a block, more than a block, exactly one block, and characters of
    // several bytes.
    for (const char* text : {"a", "sdk.kite.test", "12345678", "\xe4\xb8\xad"}) {
        auto hex = QLStringUtils::encryptUseDesWithKey(text, "k3y");
        ASSERT_TRUE(hex);
        // Encryption gives lower-case hex. Raising it here, and passing it unchanged further down,
        // shows that deciphering takes both cases.
        std::string upper = *hex;
        for (char& c : upper) c = static_cast<char>(toupper(c));
        EXPECT_EQ(QLStringUtils::decryptUseDesWithKey(upper, "k3y"), text);
        // A last unpaired digit is ignored.
        EXPECT_EQ(QLStringUtils::decryptUseDesWithKey(*hex + "f", "k3y"), text);
    }
}

TEST(QLStringUtilsTest, DesRefusesWhatItCannotDecipher) {
    EXPECT_FALSE(QLStringUtils::decryptUseDesWithKey("", "12345678"));
    EXPECT_FALSE(QLStringUtils::decryptUseDesWithKey("0123", "12345678"));  // not a whole block
    EXPECT_FALSE(QLStringUtils::decryptUseDesWithKey("feb959b7d4642fcb", "87654321"));  // wrong key, bad padding
    // Deciphers, but the plain bytes are not UTF-8.
    auto notUtf8 = QLStringUtils::encryptUseDesWithKey(std::string("\xff\xfe", 2), "12345678");
    // Encryption takes the bytes as they come; the check for valid text happens only on the way
    // back. The byte 0xff never occurs in UTF-8.
    EXPECT_FALSE(QLStringUtils::decryptUseDesWithKey(*notUtf8, "12345678"));
}

TEST(QLStringUtilsTest, JsonConversions) {
    EXPECT_EQ(QLDictionaryUtils::toJsonStr(Value(ValueMap{{"name", Value("a b\nc")}})), "{\"name\":\"a b\\nc\"}");
    // Only a dictionary is turned into text here; a bare string gives an empty result, not a
    // quoted JSON string.
    EXPECT_EQ(QLDictionaryUtils::toJsonStr(Value("text")), "");
    const Value notJson = QLStringUtils::toJsonDic("{oops");
    // Text that does not parse still yields a map, so a caller can look up keys without checking
    // the type first.
    ASSERT_EQ(notJson.getType(), Value::Type::MAP);
    EXPECT_TRUE(notJson.getMap().empty());
    const Value parsed = QLStringUtils::toJsonDic("{\"ret\":0,\"list\":[1,\"x\"]}");
    EXPECT_EQ(parsed.getMap().at("ret").toInt(), 0);
    EXPECT_EQ(parsed.getMap().at("list").getVector().size(), 2u);
}

TEST(QLStringUtilsTest, SortedKeyValueTextIsUnencodedAndRecursive) {
    // Keys sort by byte value, so \"B\" (0x42) comes before \"a\" (0x61). The inner dictionary is
    // written in place as the value of \"a\", itself sorted: y=& then the separator & then z=1,
    // which explains the double ampersand in the expected text.
    const Value dictionary(ValueMap{{"b", Value("x y")}, {"B", Value(2)}, {"a", Value(ValueMap{{"z", Value(1)}, {"y", Value("&")}})}});
    EXPECT_EQ(QLDictionaryUtils::toSortedKeyValueString(dictionary), "B=2&a=y=&&z=1&b=x y");
    EXPECT_EQ(QLDictionaryUtils::toSortedKeyValueString(Value(3)), "");
}

}  // namespace
}  // namespace sdk
}  // namespace kite
