#pragma once

#include <cstdint>

#include "foundation/GrowableArray.h"
#include "foundation/Ref.h"

namespace kite {

// Holding an item in a RefArray is one reference on it.
struct RefOwnership {
    static void take(Ref* item) { item->retain(); }
    static void drop(Ref* item) { item->release(); }
};

// A growable array of retained Ref pointers, used by the scheduler for each target's timers.
using RefArray = GrowableArray<Ref, RefOwnership>;

// Capacity 0 means 7; the item array starts zero-filled. Null when out of memory.
RefArray* createRefArray(int64_t capacity);
// Releases every item (last first), frees the array and nulls the caller's pointer.
void freeRefArray(RefArray** array);
void removeAllFromRefArray(RefArray* array);
// Doubles the capacity until `extra` more items fit.
bool reserveRefArray(RefArray* array, int64_t extra);
bool refArrayContains(const RefArray* array, const Ref* item);
// Retains the item and stores it last.
bool appendToRefArray(RefArray* array, Ref* item);
// Removes the slot, releasing its item when `release` is set; later items move down.
void removeFromRefArrayAt(RefArray* array, int64_t index, bool release);

}  // namespace kite
