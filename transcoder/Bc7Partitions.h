#pragma once

#include <cstdint>

namespace kite::basis {

// One of BC7's fixed ways of splitting a block into subsets, each subset with its own
// pair of end points.
struct Bc7Shape {
    uint8_t subsetOf[16];  // texel (row by row) to subset
    uint16_t texels[3];    // the texels of each subset, bit i for texel i
    // Per subset, the texel whose index is stored without its top bit: the encoder
    // orders that subset's end points so that the bit is zero.
    uint8_t anchor[3];
};

// Shape `partition` (0..63) of the blocks with `subsets` (2 or 3) subsets; with one
// subset, every texel is in subset 0 whatever the partition.
const Bc7Shape& bc7Shape(int subsets, int partition);

}  // namespace kite::basis
