#pragma once

#include <type_traits>

namespace kite {
namespace renderer {

// Stores object in a slot that holds a reference: the new reference is taken before the
// old one is dropped, so storing the object already held keeps it alive.
// The slot alone decides T, so a plain nullptr may be stored.
template <typename T>
void assignRetained(T*& slot, typename std::enable_if<true, T>::type* object) {
    if (object) object->retain();
    if (slot) slot->release();
    slot = object;
}

}  // namespace renderer
}  // namespace kite
