#pragma once

#include <cstddef>

// Every malloc, calloc and realloc of the process since it started, on any thread, and so
// every operator new too (libstdc++'s calls malloc). Linking CountingMalloc.cpp wraps the
// C allocator's entry points; a binary links it or CountingAllocator.cpp, not both.
size_t mallocCallCount();
