#pragma once

// Typed arrays handed to native operations in place: the bytes stay the array's own, so
// every read through them must stay within the byte length taken here.

#include <cstddef>
#include <cstdint>

#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {

struct TypedArrayBytes {
    uint8_t* data = nullptr;
    size_t length = 0;
    bool present = false;  // a typed array was given (it may be empty)
};

// The bytes of a typed array value; false (and no bytes) for any other value.
bool typedArrayBytesOf(const se::Value& v, TypedArrayBytes* out);

// A typed array or no data: a value that is no object gives no bytes; an object that is
// no typed array is refused.
struct OptionalTypedArray {
    static bool from(const se::Value& v, TypedArrayBytes* out);
};

// A typed array required as argument Index, refused with "arg<Index> isn't an object!"
// or "arg<Index> isn't a typed array!".
template <int Index>
struct TypedArrayArg {
    static_assert(Index >= 0 && Index < 4, "texts exist for the first four arguments");
    static bool from(const se::Value& v, TypedArrayBytes* out, const char** refusal) {
        static constexpr const char* notObject[] = {"arg0 isn't an object!", "arg1 isn't an object!",
                                                    "arg2 isn't an object!", "arg3 isn't an object!"};
        static constexpr const char* notTyped[] = {"arg0 isn't a typed array!", "arg1 isn't a typed array!",
                                                   "arg2 isn't a typed array!", "arg3 isn't a typed array!"};
        *out = TypedArrayBytes{};
        if (!v.isObject()) {
            *refusal = notObject[Index];
            return false;
        }
        if (!typedArrayBytesOf(v, out)) {
            *refusal = notTyped[Index];
            return false;
        }
        return true;
    }
};

}  // namespace bindings
}  // namespace kite
