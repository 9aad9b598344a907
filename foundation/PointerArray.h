#pragma once

#include <cstdint>

#include "foundation/GrowableArray.h"

namespace kite {

// Plain pointers: holding an item means nothing.
struct NoOwnership {
    static void take(void*) {}
    static void drop(void*) {}
};

// The RefArray layout over plain pointers, without reference counting (the model pool).
using PointerArray = GrowableArray<void, NoOwnership>;

// Capacity 0 means 7; the item array is not zero-filled. Null when out of memory.
PointerArray* createPointerArray(int64_t capacity);
void freePointerArray(PointerArray** array);
void removeAllFromPointerArray(PointerArray* array);
bool reservePointerArray(PointerArray* array, int64_t extra);
bool pointerArrayContains(const PointerArray* array, const void* item);
bool appendToPointerArray(PointerArray* array, void* item);
void removeFromPointerArrayAt(PointerArray* array, int64_t index);

}  // namespace kite
