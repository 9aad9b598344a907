/*
 * Rounds a large buffer's start up and its end down to 2 MiB boundaries and advises on what lies
 * between.
 */
#include "host/urlsession/HugePageAdvice.h"

#include <sys/mman.h>

#include <cstdint>

namespace kite {
namespace host {

namespace {

constexpr size_t kWorthyBytes = 8 * 1024 * 1024;
constexpr uintptr_t kHugePage = 2 * 1024 * 1024;

}  // namespace

void adviseHugePages(void* begin, size_t length) {
    if (begin == nullptr || length < kWorthyBytes) return;
    const auto start = reinterpret_cast<uintptr_t>(begin);
    // A start at 3 MiB with 9 MiB of length gives the range 4 to 12 MiB.
    const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (start + length) & ~(kHugePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace host
}  // namespace kite
