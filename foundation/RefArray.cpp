/*
 * Exposes the retaining array as plain functions over the shared template, where RefOwnership does
 * the counting.
 */
#include "foundation/RefArray.h"

namespace kite {

RefArray* createRefArray(int64_t capacity) { return RefArray::create(capacity, true); }

void freeRefArray(RefArray** array) { RefArray::destroy(array); }

void removeAllFromRefArray(RefArray* array) { array->removeAll(); }

bool reserveRefArray(RefArray* array, int64_t extra) { return array->reserve(extra); }

bool refArrayContains(const RefArray* array, const Ref* item) { return array->contains(item); }

bool appendToRefArray(RefArray* array, Ref* item) { return array->append(item); }

// With release false the array's reference is not given back, so the caller must account for it.
void removeFromRefArrayAt(RefArray* array, int64_t index, bool release) { array->removeAt(index, release); }

}  // namespace kite
