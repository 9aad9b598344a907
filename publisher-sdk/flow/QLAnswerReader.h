#pragma once

#include "foundation/Value.h"

namespace kite {
namespace sdk {

// Reading the members of a server answer, which may be any JSON value.
class QLAnswerReader {
public:
    // Null when the answer is no dictionary or lacks the key.
    static const Value& member(const Value& answer, const char* key);
    // "ret" present and 0.
    static bool isAccepted(const Value& answer);
};

}  // namespace sdk
}  // namespace kite
