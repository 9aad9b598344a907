#pragma once

#include <cstddef>

namespace kite {
namespace bench {

// Heap allocations (global operator new) made so far in this process; a benchmark that
// links HeapAllocationCounter.cpp replaces operator new to count them.
std::size_t heapAllocationCount();

}  // namespace bench
}  // namespace kite
