/*
 * Hashes names into an open-addressed table of list positions, stepping to the next slot on a
 * collision. The table is kept at most half full, so each probe reaches an empty slot and ends.
 * Names are kept as pointers, so the caller's strings must stay in place while more are added.
 */
#include "spine/runtime/NameIndex.h"

namespace spine {

NameIndex::NameIndex() : _count(0) {}

size_t NameIndex::hash(const String& name) {
    size_t h = 1469598103934665603ull;
    for (size_t i = 0; i < name.length(); ++i) h = (h ^ (unsigned char)name.buffer()[i]) * 1099511628211ull;
    return h;
}

void NameIndex::reset(size_t expected) {
    // A power of two lets size - 1 mask a hash into range; 20 expected names give 64 slots.
    size_t size = 16;
    while (size < expected * 2) size <<= 1;
    _slots.clear();
    _slots.setSize(size, -1);
    _names.clear();
    _count = 0;
}

void NameIndex::add(const String& name, int position) {
    if (name.isNull()) return;
    if ((_count + 1) * 2 > _slots.size()) {
        // Grow and re-add what is there.
        Vector<const String*> names(_names);
        // Asks for enough room that adding the old names again cannot trigger another growth.
        reset(_count * 2 + 8);
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i]) add(*names[i], (int)i);
        }
    }
    while (_names.size() <= (size_t)position) _names.add(nullptr);
    _names[position] = &name;
    size_t mask = _slots.size() - 1;
    for (size_t i = hash(name) & mask;; i = (i + 1) & mask) {
        int existing = _slots[i];
        if (existing < 0) {
            _slots[i] = position;
            _count++;
            return;
        }
        if (*_names[existing] == name) return;
    }
}

}  // namespace spine
