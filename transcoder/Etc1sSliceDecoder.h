#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "transcoder/HuffmanTable.h"

namespace kite::basis {

// The codebook entries one ETC1S block uses.
struct Etc1sBlockRef {
    uint16_t endpoint = 0;
    uint16_t selector = 0;
};

// Turns the compressed slices of an ETC1S file into codebook references, one per
// block in raster order. Every index it hands out lies inside the codebooks, whatever
// the slice bytes say.
class Etc1sSliceDecoder {
public:
    static constexpr uint32_t kMaxSelectorHistory = 64;

    // Reads the prefix codes shared by all slices.
    bool readTables(const uint8_t* bytes, size_t length);
    // `previousFrame` is given for the P-frames of texture video, whose blocks may
    // repeat the frame before them; it must not be `blocks` itself.
    bool decode(const uint8_t* bytes, size_t length, uint32_t blocksX, uint32_t blocksY, uint32_t endpointCount,
                uint32_t selectorCount, std::vector<Etc1sBlockRef>& blocks,
                const std::vector<Etc1sBlockRef>* previousFrame = nullptr) const;

private:
    HuffmanTable endpointPredictionModel_;
    HuffmanTable endpointDeltaModel_;
    HuffmanTable selectorModel_;
    HuffmanTable selectorRunModel_;
    uint32_t selectorHistorySize_ = 0;
};

}  // namespace kite::basis
