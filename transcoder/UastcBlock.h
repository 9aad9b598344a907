#pragma once

#include <cstdint>

#include "transcoder/AstcPartitions.h"
#include "transcoder/BlockPixels.h"

namespace kite::basis {

// One 16-byte UASTC block: a 4x4 LDR subset of ASTC in a simpler layout. Its 19
// modes each fix the subset count, planes, components and ranges; a block holds a
// prefix-coded mode, hint bits for transcoders to other formats, then the partition,
// the endpoints and the weights, all read least significant bit first.
class UastcBlock {
public:
    static constexpr int kModeCount = 19;

    // The encoder's choices for an ETC1 block (and the EAC alpha block of ETC2) close to
    // this one, which make a transcode to those formats a fit without a search.
    struct EtcHints {
        bool flip = false;          // the halves lie one above the other
        bool differential = false;  // the second base colour is a delta from the first
        int tables[2] = {0, 0};     // the intensity table of each half
        bool hasAlpha = false;      // the EAC hints below are set
        int eacTable = 0;
        int eacMultiplier = 0;
    };

    // The block's mode, or -1 for a code no mode has.
    static int modeOf(const uint8_t* block);

    // Decodes the pixels exactly as the equivalent ASTC block decodes. Fails on a mode
    // or partition that does not exist and on out-of-range trit or quint groups.
    static bool unpack(const uint8_t* block, BlockPixels& pixels);
    // As above, and whether every pixel lies on one line between two colours (a solid
    // block, or one subset with one plane of weights), with the line's ends.
    static bool unpack(const uint8_t* block, BlockPixels& pixels, bool& singleLine, Rgba ends[2]);

    // The block's ETC hints; false for the solid mode, which has none, and for a code no
    // mode has.
    static bool etcHints(const uint8_t* block, EtcHints& hints);

    // How the block splits into subsets (1 to 3; 1 for solid and single-subset blocks),
    // which other formats' encoders can use as a hint. 0 where unpack() fails.
    static int subsets(const uint8_t* block, PartitionPattern& subsetOf);

    // Writes the BC7 block for a mode that maps onto BC7 without a search: one subset
    // with a second plane of weights (up to 2 bits) for one channel is BC7 mode 5, that
    // channel rotated into its separate line. False for every other mode, and where
    // unpack() fails.
    static bool writeBc7(const uint8_t* block, uint8_t* out);

    // Writes the 16-byte ASTC 4x4 block that decodes to the same pixels: UASTC keeps
    // ASTC's partitions, endpoints and weights, so this loses nothing. Fails where
    // unpack() fails.
    static bool writeAstc(const uint8_t* block, uint8_t* out);
};

}  // namespace kite::basis
