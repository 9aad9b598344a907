#pragma once

#include <cstddef>

namespace dragonBones {

// Memory for the runtime's objects (bones, slots, armatures and the rest): they live as
// long as their armatures, and every frame walks each armature's bones and slots. Kept
// together in a few large blocks the system may back with huge pages, rather than over the
// heap's small pages, a frame over hundreds of armatures spends less on address
// translation. Freed memory is kept for objects of the same size; blocks are never
// returned. Under the address sanitizer the heap serves instead, so its checks see them.
// Not locked: the runtime's objects are made and freed on the game thread only.
class ObjectArena {
public:
    // Null when no memory is left.
    static void* allocate(std::size_t bytes);
    static void release(void* memory, std::size_t bytes);
};

}  // namespace dragonBones
