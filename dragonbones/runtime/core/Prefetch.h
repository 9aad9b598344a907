#pragma once

#include <cstddef>

namespace dragonBones {

// Asks for the cache lines of [begin, begin + bytes) ahead of use. A frame walks hundreds
// of armatures whose objects lie apart on the heap: with the next objects of a walk on
// their way while the current ones are worked on, the walk waits on memory less.
inline void prefetchRange(const void* begin, std::size_t bytes) {
    constexpr std::size_t kLine = 64;
    const char* at = static_cast<const char*>(begin);
    for (std::size_t offset = 0; offset < bytes; offset += kLine) __builtin_prefetch(at + offset);
    __builtin_prefetch(at + bytes - 1);
}

}  // namespace dragonBones
