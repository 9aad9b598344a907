#pragma once

#include <cstdint>

namespace kite {
namespace renderer {

// Counts the native changes to what the tree walk reads outside the shared arrays: the
// tree's shape, slots, assemblers, their records, render data bindings and visit modes.
// A frame may reuse the last frame's batches only while the count stands still.
// Main thread only, like every caller.
class SceneRevision {
public:
    static uint64_t current() { return _count; }
    static void bump() { ++_count; }

private:
    static inline uint64_t _count = 0;
};

}  // namespace renderer
}  // namespace kite
