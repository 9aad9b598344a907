/*
 * Turns dictionaries into text whose order depends only on their keys, so equal content gives
 * equal text wherever it is compared or signed. Both key=value writers walk sortedKeys and use
 * describe for single values; they differ in that the HTTP form also encodes each value. Nested
 * dictionaries are handled by recursion.
 */
#include "publisher-sdk/util/QLDictionaryUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "publisher-sdk/util/QLJson.h"
#include "publisher-sdk/util/QLStringUtils.h"

namespace kite {
namespace sdk {

std::string QLDictionaryUtils::toJsonStr(const Value& dictionary) {
    if (dictionary.getType() != Value::Type::MAP) return "";
    return QLJson::write(dictionary);
}

std::vector<std::string> QLDictionaryUtils::sortedKeys(const ValueMap& dictionary) {
    std::vector<std::string> keys;
    keys.reserve(dictionary.size());
    for (const auto& member : dictionary) keys.push_back(member.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string QLDictionaryUtils::describe(const Value& value) {
    switch (value.getType()) {
        case Value::Type::MAP: return toSortedKeyValueString(value);
        case Value::Type::BOOLEAN: return value.toBool() ? "1" : "0";
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE: {
            const double number = value.toDouble();
            char buffer[40];
            // Whole numbers print without a fraction: 3.0 gives "3", while 0.1 takes the other
            // branch and gives "0.1". The bound lies just under the largest 64-bit integer, about
            // 9.22e18, so the cast cannot overflow; infinities and NaN fail the test as well.
            if (number == std::trunc(number) && std::fabs(number) < 9.2e18) {
                std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(number));
            } else {
                std::snprintf(buffer, sizeof(buffer), "%.15g", number);
            }
            return buffer;
        }
        case Value::Type::NONE: return "<null>";
        default: return value.toString();
    }
}

std::string QLDictionaryUtils::toSortedKeyValueString(const Value& dictionary) {
    if (dictionary.getType() != Value::Type::MAP) return "";
    const ValueMap& map = dictionary.getMap();
    std::string text;
    for (const std::string& key : sortedKeys(map)) {
        // Empty text marks the first pair reliably, because even an empty key with an empty value
        // adds "=".
        if (!text.empty()) text += "&";
        text += key + "=" + describe(map.at(key));
    }
    return text;
}

std::string QLDictionaryUtils::toHttpParameterString(const Value& dictionary) {
    if (dictionary.getType() != Value::Type::MAP) return "";
    const ValueMap& map = dictionary.getMap();
    std::string text;
    for (const std::string& key : sortedKeys(map)) {
        const Value& value = map.at(key);
        if (!text.empty()) text += "&";
        // A nested dictionary has its values encoded by the inner call, so encoding the result
        // again would turn each "%" into "%25". For example {a: {b: "x y"}} gives "a=b=x+y". Keys
        // are written as they are.
        text += key + "=" +
                (value.getType() == Value::Type::MAP ? toHttpParameterString(value)
                                                     : QLStringUtils::encodeString(describe(value)));
    }
    return text;
}

}  // namespace sdk
}  // namespace kite
