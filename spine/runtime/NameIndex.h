#pragma once

#include <cstddef>

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"
#include "spine/runtime/Vector.h"

namespace spine {

// Positions of names in a list, found by hash: loading looks names up thousands of times
// (bones of every slot and key, regions of every attachment), which a scan makes quadratic.
// Memory comes from the extension like everything else.
class NameIndex : public SpineObject {
public:
    NameIndex();

    // Forgets everything and sizes the table for about `expected` names.
    void reset(size_t expected);
    // Records the name at the position; the first of equal names wins, as a scan would.
    void add(const String& name, int position);
    // The recorded position, or -1. Equal names must be checked by the caller's list, so
    // `nameAt` gives the list's name at a position.
    template <typename NameAt>
    int find(const String& name, NameAt nameAt) const {
        if (_slots.size() == 0 || name.isNull()) return -1;
        size_t mask = _slots.size() - 1;
        for (size_t i = hash(name) & mask;; i = (i + 1) & mask) {
            int position = _slots[i];
            if (position < 0) return -1;
            if (nameAt(position) == name) return position;
        }
    }

private:
    static size_t hash(const String& name);

    Vector<int> _slots;
    Vector<const String*> _names;
    size_t _count;
};

}  // namespace spine
