#pragma once

#include <cstddef>
#include <string>

namespace kite::test {

// Deeper than a reader that recurses once per level gets on an 8 MB stack: it overflows
// at about 131,000 levels.
constexpr size_t kStackOverflowingDepth = 200000;

// `depth` arrays, each the only element of the one around it.
inline std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace kite::test
