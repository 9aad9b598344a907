#pragma once

#include <cstdint>

namespace kite {
namespace testing {

// What one attack of a hostile server may add to the process's peak memory: far below
// what an unbounded client reached (gigabytes), far above what a bounded one needs.
constexpr uint64_t kMostAttackGrowth = 300ull * 1024 * 1024;

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer holds freed blocks back (256 MiB by default) before reusing them,
// so a stream of messages that are each freed still adds that much to the peak; and it
// pads every block, which a whole player built with it shows as a few times the growth.
constexpr uint64_t kFreedBytesHeldBack = 256ull * 1024 * 1024;
constexpr uint64_t kPaddingFactor = 3;
// A large block costs its shadow (an eighth of it) besides itself, and the instrumented
// run's other allocations vary more from the idle game's: a quarter more.
constexpr uint64_t kLargeBlockPercent = 125;
// A player built with it runs several times slower; the bound only tells a frozen loop
// (which stalled for tens of seconds) from a slow one.
constexpr int kMostFrameGapMs = 5000;
#else
constexpr uint64_t kFreedBytesHeldBack = 0;
constexpr uint64_t kPaddingFactor = 1;
constexpr uint64_t kLargeBlockPercent = 100;
// What one frame may take however hard a server pushes.
constexpr int kMostFrameGapMs = 100;
#endif

constexpr uint64_t kMostGrowthUnderAttack = kMostAttackGrowth + kFreedBytesHeldBack;
// The same for a whole player run, script engine and all.
constexpr uint64_t kMostPlayerGrowthUnderAttack = kMostAttackGrowth * kPaddingFactor + kFreedBytesHeldBack;

}  // namespace testing
}  // namespace kite
