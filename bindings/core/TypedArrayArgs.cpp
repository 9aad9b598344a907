/*
 * Turns script values into the address and byte length of a typed array's data, the lenient reader
 * passing objects on to the strict one.
 */
#include "bindings/core/TypedArrayArgs.h"

#include "scripting/jswrapper/Object.h"

namespace kite {
namespace bindings {

bool typedArrayBytesOf(const se::Value& v, TypedArrayBytes* out) {
    *out = TypedArrayBytes{};
    if (!v.isObject() || !v.toObject()->isTypedArray()) return false;
    if (!v.toObject()->getTypedArrayData(&out->data, &out->length)) return false;
    out->present = true;
    return true;
}

bool OptionalTypedArray::from(const se::Value& v, TypedArrayBytes* out) {
    *out = TypedArrayBytes{};
    // Success with present still false means no data was given.
    if (!v.isObject()) return true;
    return typedArrayBytesOf(v, out);
}

}  // namespace bindings
}  // namespace kite
