#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace kite::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizers reserve far more address space than a limit on it leaves.
constexpr bool kAddressSpaceCanBeLimited = false;
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif

inline size_t addressSpaceBytes() {
    size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Leaves the process room for `threads` more thread stacks and a little more, so the
// threads after them fail to start (as root too, which thread-count limits spare). Only
// for a forked child.
inline void limitAddressSpaceToThreads(int threads) {
    rlimit stack{};
    getrlimit(RLIMIT_STACK, &stack);
    size_t stackBytes = stack.rlim_cur == RLIM_INFINITY ? 8u << 20 : stack.rlim_cur;
    rlim_t limit = addressSpaceBytes() + threads * stackBytes + (2u << 20);
    rlimit space{limit, limit};
    setrlimit(RLIMIT_AS, &space);
}

}  // namespace kite::test
