#pragma once

#include "spine/integration/FrameArena.h"

#include <cstddef>
#include <memory>
#include <new>

namespace spine {

// The allocator of a cached frame's record lists: from the frame's arena, whose memory is
// given back all at once, so giving back here does nothing; from the heap, as the standard
// allocator does, without an arena (a frame made on its own).
template <typename T>
class FrameArenaAllocator {
public:
    using value_type = T;

    FrameArenaAllocator() = default;
    explicit FrameArenaAllocator(FrameArena* arena) : _arena(arena) {}
    template <typename U>
    FrameArenaAllocator(const FrameArenaAllocator<U>& other) : _arena(other.arena()) {}

    T* allocate(size_t count) {
        static_assert(alignof(T) <= FrameArena::kAlignment, "the arena aligns to FrameArena::kAlignment");
        if (_arena == nullptr) return std::allocator<T>().allocate(count);
        void* given = _arena->allocate(count * sizeof(T));
        // The allocator contract, as the standard allocator keeps it, when the system has no
        // memory left; a vector asks for no more than its max_size, whose bytes fit a size_t.
        if (given == nullptr) throw std::bad_alloc();
        return static_cast<T*>(given);
    }
    void deallocate(T* first, size_t count) {
        if (_arena == nullptr) std::allocator<T>().deallocate(first, count);
    }

    FrameArena* arena() const { return _arena; }

    template <typename U>
    bool operator==(const FrameArenaAllocator<U>& other) const {
        return _arena == other.arena();
    }
    template <typename U>
    bool operator!=(const FrameArenaAllocator<U>& other) const {
        return _arena != other.arena();
    }

private:
    FrameArena* _arena = nullptr;
};

}  // namespace spine
