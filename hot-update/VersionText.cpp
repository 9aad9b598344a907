/*
 * Orders two version texts by up to four numbers, or by bytes when either text is neither blank
 * nor led by a number. compare has readParts split both texts, and readNumber moves a shared
 * cursor through the digits.
 */
#include "hot-update/VersionText.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace kite {
namespace extension {

bool VersionText::readNumber(const char** cursor, int* value) {
    const char* at = *cursor;
    while (std::isspace(static_cast<unsigned char>(*at))) ++at;
    bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    // Failing here leaves the caller's cursor and value untouched.
    if (!std::isdigit(static_cast<unsigned char>(*at))) return false;
    long long magnitude = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; std::isdigit(static_cast<unsigned char>(*at)); ++at) {
        // At the limit, further digits are passed over without being added: 99999999999 becomes
        // 2147483647, and the cursor still ends after the last digit.
        if (magnitude < limit) magnitude = magnitude * 10 + (*at - '0');
        if (magnitude > limit) magnitude = limit;
    }
    *value = static_cast<int>(negative ? -magnitude : magnitude);
    *cursor = at;
    return true;
}

int VersionText::readParts(const std::string& text, Parts* parts) {
    parts->fill(0);
    const char* cursor = text.c_str();
    int count = 0;
    while (count < static_cast<int>(parts->size()) && readNumber(&cursor, &(*parts)[count])) {
        ++count;
        if (*cursor != '.') break;
        ++cursor;
    }
    return count;
}

bool VersionText::isBlank(const std::string& text) {
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

int VersionText::compare(const std::string& a, const std::string& b) {
    Parts partsA;
    Parts partsB;
    int readA = readParts(a, &partsA);
    int readB = readParts(b, &partsB);
    // An empty (or blank) text is 0.0.0.0; any other text without a leading number sorts by bytes.
    bool numericA = readA > 0 || isBlank(a);
    bool numericB = readB > 0 || isBlank(b);
    if (!numericA || !numericB) return std::strcmp(a.c_str(), b.c_str());
    for (size_t i = 0; i < partsA.size(); ++i) {
        // The first difference decides, as numbers: "1.10" is newer than "1.9".
        if (partsA[i] > partsB[i]) return 1;
        if (partsA[i] < partsB[i]) return -1;
    }
    return 0;
}

}  // namespace extension
}  // namespace kite
