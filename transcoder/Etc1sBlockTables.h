#pragma once

#include <cstdint>
#include <vector>

#include "transcoder/BlockPixels.h"
#include "transcoder/Etc1sCodebook.h"
#include "transcoder/Etc1sSliceDecoder.h"

namespace kite::basis {

// What every block that uses a codebook entry shares, worked out once per file rather
// than once per block: each endpoint's four colours and ETC1 base bytes, each
// selector's ETC1 index bytes and the range of selectors it uses. The BC1, BC3 alpha
// and EAC alpha words of an endpoint over a selector range are made the first time a
// block needs them and kept for the rest of the file.
class Etc1sBlockTables {
public:
    void build(const Etc1sCodebook& codebook);

    // The endpoint's colours, darkest first, indexed by selector.
    const Rgba* palette(uint16_t endpoint) const { return &palettes_[size_t{endpoint} * 4]; }
    // The lowest and highest selector the entry uses.
    uint8_t lowestSelector(uint16_t selector) const { return selectorRanges_[selector] >> 2; }
    uint8_t highestSelector(uint16_t selector) const { return selectorRanges_[selector] & 3; }

    void unpack(Etc1sBlockRef block, BlockPixels& pixels) const;
    void unpackGreenIntoAlpha(Etc1sBlockRef block, BlockPixels& pixels) const;
    // The block's pixels as RGB565 values, row by row.
    void unpackRgb565(Etc1sBlockRef block, uint16_t pixels[16]) const;
    void writeEtc1(Etc1sBlockRef block, uint8_t* out) const;
    // The colour half of BC1 and BC3.
    void writeBc1(Etc1sBlockRef block, uint8_t* out);
    // The BC3 alpha half and the ETC2 EAC alpha block from the green channel of an
    // alpha slice's block; `block` null means every pixel is opaque.
    void writeBc3Alpha(const Etc1sBlockRef* block, uint8_t* out);
    void writeEacAlpha(const Etc1sBlockRef* block, uint8_t* out);
    // A block whose pixels all have alpha 255 (opaque) or all 0 as BC7 mode 6: the line
    // through the colours the block uses, at that alpha.
    void writeBc7(Etc1sBlockRef block, bool opaque, uint8_t* out);
    // An opaque block as a single-plane ASTC block: the line through the colours the
    // block uses, eight steps.
    void writeOpaqueAstc(Etc1sBlockRef block, uint8_t* out);
    // A block with alpha as an ASTC block with a second weight plane for alpha: a line
    // through the colours the block uses, and one through the alpha slice block's.
    // False, writing nothing, where three steps would miss a colour by more than
    // kAstcStepMiss in a channel: such blocks are left to the pixel encoder.
    static constexpr int kAstcStepMiss = 12;
    bool writeAstc(Etc1sBlockRef colour, Etc1sBlockRef alpha, uint8_t* out);
    // A block with varying alpha as BC7 mode 5: a line through the colours, and one
    // through the alpha slice block's values.
    void writeBc7(Etc1sBlockRef colour, Etc1sBlockRef alpha, uint8_t* out);

private:
    // A block word with the index its format gives each of the four selectors.
    struct RangeWords {
        uint8_t words[8] = {};
        uint8_t indexOf[4] = {};
        bool made = false;
    };

    template <typename Words>
    Words& rangeWords(std::vector<Words>& table, Etc1sBlockRef block) const;
    // Mode 6 words with the indices left zero, as encoded and with the ends swapped
    // (for blocks whose first pixel's index would need the top bit).
    struct Bc7Words {
        uint8_t words[16] = {};
        uint8_t swapped[16] = {};
        uint8_t indexOf[4] = {};
        bool made = false;
    };

    // One line of a two-plane ASTC block: its 7-bit ends (one channel for alpha) and
    // the weight (0 to 2) of each selector.
    struct AstcHalf {
        int ends7[2][3] = {};
        uint8_t indexOf[4] = {};
        int worstMiss = 0;  // the farthest a selector's value lies from its step, any channel
        bool made = false;
    };

    void makeAstcColourHalf(Etc1sBlockRef block, AstcHalf& half) const;
    void makeAstcAlphaHalf(Etc1sBlockRef block, AstcHalf& half) const;
    BlockPixels rangeAlphas(Etc1sBlockRef block) const;
    void makeBc7(Etc1sBlockRef block, uint8_t alpha, Bc7Words& words) const;
    void makeOpaqueAstc(Etc1sBlockRef block, Bc7Words& words) const;
    void makeBc7Half(Etc1sBlockRef block, bool alphaHalf, Bc7Words& words) const;
    void makeBc1(Etc1sBlockRef block, RangeWords& words) const;
    void makeBc3Alpha(Etc1sBlockRef block, RangeWords& words) const;
    void makeEacAlpha(Etc1sBlockRef block, RangeWords& words) const;

    const Etc1sCodebook* codebook_ = nullptr;
    std::vector<Rgba> palettes_;
    std::vector<uint16_t> palettes565_;  // the same colours as RGB565
    std::vector<uint8_t> endpointEtc1_;  // bytes 0 to 3 of each endpoint's ETC1 block
    std::vector<uint8_t> selectorEtc1_;  // bytes 4 to 7 of each selector's
    std::vector<uint8_t> selectorRanges_;  // lowest selector << 2 | highest
    std::vector<RangeWords> bc1_, bc3Alpha_, eacAlpha_;
    std::vector<Bc7Words> bc7Opaque_, bc7Clear_, bc7ColourHalf_, bc7AlphaHalf_, astcOpaque_;
    std::vector<AstcHalf> astcColourHalf_, astcAlphaHalf_;
    uint8_t opaqueEac_[8] = {};
};

}  // namespace kite::basis
