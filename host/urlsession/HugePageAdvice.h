#pragma once

#include <cstddef>

namespace kite {
namespace host {

// Asks the kernel to back the whole 2 MiB pages inside a large buffer with huge pages,
// before the buffer is first written: a 64 MiB body otherwise takes 16,384 page faults
// as it fills. Only advice: smaller buffers are left alone, and a kernel that ignores it
// changes nothing but the speed.
void adviseHugePages(void* begin, size_t length);

}  // namespace host
}  // namespace kite
