#pragma once

#include <cstddef>

namespace spine {

// Asks for every cache line that [first, first + bytes) touches, ahead of its use: a caller
// with many skeletons asks for the next ones' while it works on the current one, so their
// pieces, apart on the heap, are on their way instead of waited for one after another.
inline void prefetchBytes(const void* first, size_t bytes) {
    if (bytes == 0) return;
    constexpr size_t kLineBytes = 64;
    const char* const start = static_cast<const char*>(first);
    const char* const last = start + bytes - 1;
    // Unrolled: a skeleton's spans run to a hundred lines, and the loop's own count and test
    // would otherwise outnumber the requests.
#if defined(__clang__)
#pragma unroll 4
#elif defined(__GNUC__)
#pragma GCC unroll 4
#endif
    for (const char* line = start; line < last; line += kLineBytes) __builtin_prefetch(line);
    __builtin_prefetch(last);
}

// The lines of one object.
template <typename T>
void prefetchObject(const T* object) {
    if (object != nullptr) prefetchBytes(object, sizeof(T));
}

}  // namespace spine
