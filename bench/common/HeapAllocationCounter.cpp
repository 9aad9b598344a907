/*
 * Replaces global operator new and delete with malloc and free, adding one to a process-wide count
 * per request; frees never lower it.
 */
#include "bench/common/HeapAllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> heapAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would throw here, so zero asks for one byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace kite {
namespace bench {

std::size_t heapAllocationCount() {
    return heapAllocations.load(std::memory_order_relaxed);
}

}  // namespace bench
}  // namespace kite
