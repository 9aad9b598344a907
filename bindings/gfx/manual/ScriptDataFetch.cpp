/*
 * Looks up the array and its bytes afresh at each call, so a "_data" replaced by script is seen
 * the next time.
 */
#include "bindings/gfx/manual/ScriptDataFetch.h"

#include "bindings/core/TypedArrayArgs.h"
#include "scripting/jswrapper/Object.h"

namespace kite {
namespace bindings {

uint8_t* ScriptDataFetch::operator()(size_t* byteLength) const {
    se::Object* owner = _owner.toObject();
    // A released handle must not reach getProperty, so this test comes first.
    if (owner == nullptr || owner->isHandleReleased()) return nullptr;
    se::Value data;
    TypedArrayBytes bytes;
    if (!owner->getProperty("_data", &data) || !typedArrayBytesOf(data, &bytes)) return nullptr;
    *byteLength = bytes.length;
    return bytes.data;
}

}  // namespace bindings
}  // namespace kite
