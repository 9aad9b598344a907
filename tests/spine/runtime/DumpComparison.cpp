/*
 * Splits both dumps into lines and each line into tokens, then walks them in step and stops at the
 * first pair that disagrees. Tokens agree when their text is equal or when both read as numbers
 * close enough to each other.
 */
#include "tests/spine/runtime/DumpComparison.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace kite {
namespace test {

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) out.push_back(line);
    return out;
}

// Quoted strings stay whole; spaces, commas, brackets and '=' separate the rest.
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == ',' || c == '[' || c == ']' || c == '=') {
            i++;
            continue;
        }
        size_t start = i;
        if (c == '"') {
            // A backslash skips the character after it, so an escaped quote doesn't end the
            // string. The token keeps its quotes, and a string left open runs to the end of the
            // line.
            for (i++; i < line.size() && line[i] != '"'; i++) {
                if (line[i] == '\\') i++;
            }
            i++;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != ',' && line[i] != '[' && line[i] != ']' &&
                   line[i] != '=')
                i++;
        }
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool asNumber(const std::string& token, double& value) {
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    // The whole token must parse: 1.5 is a number, 1.5x is not.
    return !token.empty() && end && *end == 0;
}

bool tokensAgree(const std::string& a, const std::string& b, double tolerance, double* largest) {
    if (a == b) return true;
    double x, y;
    if (!asNumber(a, x) || !asNumber(b, y)) return false;
    // Raised before the verdict, so a difference over the tolerance counts too.
    if (largest) *largest = std::fmax(*largest, std::fabs(x - y));
    // With tolerance 0.01, an expected 200 allows 2 and an expected 0.5 allows 0.01.
    return std::fabs(x - y) <= tolerance * std::fmax(1.0, std::fabs(y));
}

}  // namespace

std::string firstDumpDifference(const std::string& actual, const std::string& expected, double tolerance,
                                double* largest) {
    std::vector<std::string> a = lines(actual), b = lines(expected);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        std::vector<std::string> ta = tokens(a[i]), tb = tokens(b[i]);
        bool same = ta.size() == tb.size();
        // The loop steps past the failing token before it stops, so the number reported counts
        // from 1; 0 means the token counts differ.
        size_t at = 0;
        for (; same && at < ta.size(); ++at) same = tokensAgree(ta[at], tb[at], tolerance, largest);
        if (!same) {
            std::ostringstream out;
            out << "line " << (i + 1) << ", token " << at << "\n  actual:   " << a[i] << "\n  expected: " << b[i];
            return out.str();
        }
    }
    if (a.size() != b.size()) return "line counts differ: " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
    return "";
}

}  // namespace test
}  // namespace kite
