#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kite::basis {

// A colour endpoint of ETC1S: one 5-bit base colour and one intensity table, shared
// by both halves of the block.
struct Etc1sEndpoint {
    uint8_t colour5[3] = {};
    uint8_t intensity = 0;
};

// The 16 two-bit selectors of a block, one byte per row, the leftmost pixel in the
// lowest bits. Selector 0 picks the darkest of the four colours, 3 the brightest.
struct Etc1sSelector {
    uint8_t rows[4] = {};
    unsigned at(unsigned x, unsigned y) const { return (rows[y] >> (x * 2)) & 3; }
};

// The endpoint and selector codebooks an ETC1S file shares between all its slices.
class Etc1sCodebook {
public:
    bool decodeEndpoints(const uint8_t* bytes, size_t length, uint32_t count);
    bool decodeSelectors(const uint8_t* bytes, size_t length, uint32_t count);

    const std::vector<Etc1sEndpoint>& endpoints() const { return endpoints_; }
    const std::vector<Etc1sSelector>& selectors() const { return selectors_; }

private:
    std::vector<Etc1sEndpoint> endpoints_;
    std::vector<Etc1sSelector> selectors_;
};

}  // namespace kite::basis
