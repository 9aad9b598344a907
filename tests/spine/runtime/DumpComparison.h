#pragma once

#include <string>

namespace kite {
namespace test {

// Compares two dumps token by token, numbers within `tolerance` (relative above 1); returns
// a description of the first difference, or an empty string when they agree.
std::string firstDumpDifference(const std::string& actual, const std::string& expected, double tolerance);

}  // namespace test
}  // namespace kite
