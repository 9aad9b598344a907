/*
 * Keeps one atomic counter for the whole process, starting at 1; bump raises it.
 */
#include "host/ui/ScreenRevision.h"

#include <atomic>

namespace kite {
namespace host {

namespace {
std::atomic<uint64_t> revision{1};
}

uint64_t ScreenRevision::current() { return revision.load(); }

void ScreenRevision::bump() { ++revision; }

}  // namespace host
}  // namespace kite
