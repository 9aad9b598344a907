#pragma once

#include <cstddef>
#include <string>

namespace kite {

// One entry of a table that maps a script-visible keyword ("round", "source-over") to
// its native value; every keyword-valued canvas property is looked up the same way.
template <typename T>
struct CanvasKeyword {
    const char* name;
    T value;

    // The value of `name` in the table; null when the table does not know it.
    template <size_t N>
    static const T* find(const CanvasKeyword (&table)[N], const std::string& name) {
        for (const CanvasKeyword& entry : table) {
            if (name == entry.name) {
                return &entry.value;
            }
        }
        return nullptr;
    }
};

}  // namespace kite
