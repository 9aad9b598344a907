#pragma once

#include <array>
#include <cstdint>

namespace kite::basis {

// Which subset each texel of a 4x4 block belongs to, row by row.
using PartitionPattern = std::array<uint8_t, 16>;

// The partition of a 4x4 ASTC block with `partitionCount` subsets chosen by the
// 10-bit `seed`, computed with ASTC's partition hash (blocks under 31 texels scale
// their coordinates by two first).
PartitionPattern astcPartitionPattern(uint32_t seed, int partitionCount);

}  // namespace kite::basis
