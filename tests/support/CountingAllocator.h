#pragma once

#include <cstddef>

// Every operator new of the process since it started, on any thread. Linking
// CountingAllocator.cpp replaces the global operator new and delete with counting ones.
size_t heapAllocationCount();
