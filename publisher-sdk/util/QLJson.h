#pragma once

#include <optional>
#include <string>

#include "foundation/Value.h"

namespace kite {
namespace sdk {

// JSON texts as the SDK's dictionaries: objects are maps, arrays vectors, null none.
// Whole numbers that fit 32 bits are integers, other numbers doubles.
class QLJson {
public:
    // None when the text is not JSON or nests deeper than kJsonNestingLimit.
    static std::optional<Value> parse(const std::string& text);
    // Compact JSON (no layout whitespace); maps are written in their own order.
    static std::string write(const Value& value);
};

}  // namespace sdk
}  // namespace kite
