/*
 * Stores pointers in a heap block whose first count slots are in use. An array starts in create
 * and ends in destroy, which drops what is still held before freeing the storage. In between,
 * append takes hold of an item through the policy, while removeAll and removeAt give it up again.
 * Lookups compare addresses in a linear scan.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kite {

// The storage shared by RefArray and PointerArray: a malloc'd array of pointers that
// doubles when it runs out of room. OwnershipPolicy decides what holding an item means
// (a reference for RefArray, nothing for PointerArray).
template <typename Item, typename OwnershipPolicy>
struct GrowableArray {
    static constexpr int64_t kDefaultCapacity = 7;

    int64_t count = 0;
    int64_t capacity = 0;
    Item** items = nullptr;

    static GrowableArray* create(int64_t initialCapacity, bool zeroFill) {
        GrowableArray* array = new (std::nothrow) GrowableArray();
        if (array == nullptr) return nullptr;
        array->capacity = initialCapacity > 0 ? initialCapacity : kDefaultCapacity;
        size_t bytes = static_cast<size_t>(array->capacity) * sizeof(Item*);
        array->items = static_cast<Item**>(zeroFill ? calloc(1, bytes) : malloc(bytes));
        if (array->items == nullptr) {
            delete array;
            return nullptr;
        }
        return array;
    }

    static void destroy(GrowableArray** array) {
        if (array == nullptr || *array == nullptr) return;
        (*array)->removeAll();
        free((*array)->items);
        delete *array;
        *array = nullptr;
    }

    void removeAll() {
        while (count > 0) {
            // The count goes down first, so an item is already outside the array when its drop
            // runs. The capacity stays for reuse.
            --count;
            OwnershipPolicy::drop(items[count]);
        }
    }

    bool reserve(int64_t extra) {
        int64_t newCapacity = capacity > 0 ? capacity : kDefaultCapacity;
        while (newCapacity < count + extra) newCapacity *= 2;
        // With 5 items in 7 slots and extra 10, 15 are needed, so 7 doubles to 14 and then 28.
        if (newCapacity == capacity) return true;
        Item** grown = static_cast<Item**>(realloc(items, static_cast<size_t>(newCapacity) * sizeof(Item*)));
        // A failed realloc leaves the old block valid, so the array keeps its items and capacity.
        if (grown == nullptr) return false;
        items = grown;
        capacity = newCapacity;
        return true;
    }

    bool contains(const Item* item) const {
        for (int64_t i = 0; i < count; ++i) {
            if (items[i] == item) return true;
        }
        return false;
    }

    int64_t indexOf(const Item* item) const {
        for (int64_t i = 0; i < count; ++i) {
            if (items[i] == item) return i;
        }
        return -1;
    }

    // Grows when the caller did not reserve room, rather than writing past the end.
    bool append(Item* item) {
        // Room is secured before the item is taken, so a false return leaves the item's ownership
        // unchanged.
        if (count >= capacity && !reserve(1)) return false;
        OwnershipPolicy::take(item);
        items[count++] = item;
        return true;
    }

    void removeAt(int64_t index, bool drop) {
        if (index < 0 || index >= count) return;
        if (drop && items[index] != nullptr) OwnershipPolicy::drop(items[index]);
        --count;
        // The count is already reduced here: removing index 1 of 5 moves 3 pointers, and removing
        // the last moves none.
        memmove(items + index, items + index + 1, static_cast<size_t>(count - index) * sizeof(Item*));
    }
};

}  // namespace kite
