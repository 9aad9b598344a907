/*
 * Puts a counter in front of glibc's malloc, calloc and realloc. The memory still comes from
 * glibc, so its own free can take it back and needs no wrapper.
 */
#include "tests/support/CountingMalloc.h"

#include <atomic>
#include <cstdlib>

// glibc's own entry points, which the wrappers below pass every call on to.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);

namespace {
// Initialised at compile time, so it is ready for allocations made before any constructor has run.
std::atomic<size_t> calls{0};
}  // namespace

size_t mallocCallCount() { return calls.load(std::memory_order_relaxed); }

extern "C" void* malloc(size_t size) {
    calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
    calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, size_t size) {
    calls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}
