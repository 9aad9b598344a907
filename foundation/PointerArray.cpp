/*
 * Gives the pointer-only array plain functions, each passing straight to the shared template.
 * Arrays come from createPointerArray and go back through freePointerArray, which leaves the items
 * themselves alone.
 */
#include "foundation/PointerArray.h"

namespace kite {

PointerArray* createPointerArray(int64_t capacity) { return PointerArray::create(capacity, false); }

void freePointerArray(PointerArray** array) { PointerArray::destroy(array); }

void removeAllFromPointerArray(PointerArray* array) { array->removeAll(); }

bool reservePointerArray(PointerArray* array, int64_t extra) { return array->reserve(extra); }

bool pointerArrayContains(const PointerArray* array, const void* item) { return array->contains(item); }

bool appendToPointerArray(PointerArray* array, void* item) { return array->append(item); }

// No drop is asked for, as NoOwnership has nothing to release.
void removeFromPointerArrayAt(PointerArray* array, int64_t index) { array->removeAt(index, false); }

}  // namespace kite
