#pragma once

#include <string>

#include "foundation/Value.h"

namespace kite {
namespace sdk {

// The SDK's dictionary helpers.
class QLDictionaryUtils {
public:
    // Compact JSON; the empty string when the value is not a dictionary.
    static std::string toJsonStr(const Value& dictionary);
    // "key=value" pairs joined by "&" in sorted key order, values unencoded, nested
    // dictionaries written the same way; the empty string when not a dictionary.
    static std::string toSortedKeyValueString(const Value& dictionary);
    // The form body and signed text of the SDK's requests: "key=value" pairs in sorted key
    // order joined by "&", values form-encoded, nested dictionaries written the same way
    // and not encoded again; "" when not a dictionary.
    static std::string toHttpParameterString(const Value& dictionary);
    // Byte order of the UTF-8 keys: capitals before small letters.
    static std::vector<std::string> sortedKeys(const ValueMap& dictionary);
    // A value as the platform describes it in a text: numbers without trailing zeros.
    static std::string describe(const Value& value);
};

}  // namespace sdk
}  // namespace kite
