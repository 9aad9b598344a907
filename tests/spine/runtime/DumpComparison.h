#pragma once

#include <string>

namespace kite {
namespace test {

// Compares two dumps token by token, numbers within `tolerance` (relative above 1); returns
// a description of the first difference, or an empty string when they agree. With `largest`,
// also raises it to the largest difference of numbers in the lines compared.
std::string firstDumpDifference(const std::string& actual, const std::string& expected, double tolerance,
                                double* largest = nullptr);

}  // namespace test
}  // namespace kite
