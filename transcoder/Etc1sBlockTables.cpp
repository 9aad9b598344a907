/*
 * Writes ETC1S blocks in other formats from tables instead of encoding each block afresh. build()
 * comes first and works out palettes, the two parts of ETC1 blocks and each selector entry's range
 * of values. ETC1 is then a plain copy. The other formats use an entry shared by blocks with the
 * same endpoint and the same lowest and highest selector, which a make method fills on first use
 * with end points and an index per selector. Writing a block then means turning its sixteen
 * selectors into indices and packing them.
 */
#include "transcoder/Etc1sBlockTables.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "transcoder/AstcBlockEncoder.h"
#include "transcoder/AstcQuantisation.h"
#include "transcoder/Bc1BlockEncoder.h"
#include "transcoder/Bc7BlockEncoder.h"
#include "transcoder/BlockBitWriter.h"
#include "transcoder/ColourLine.h"
#include "transcoder/EacBlockEncoder.h"
#include "transcoder/Etc1sBlock.h"

namespace kite::basis {

namespace {

// Selectors 1 to 3 give 7. As the lowest can't exceed the highest, 10 of the 16 slots can be
// reached; the spare ones keep the lookup to a multiply and an add.
constexpr size_t kRanges = 16;  // lowest selector x 4 + highest

// Mode 6 keeps the first pixel's index in 3 bits at bit 65, the others in 4 bits after it.
constexpr unsigned kBc7IndexStart = 65;

// A block's 128 bits as one number, least significant bit first, as BC7 lays them.
using BlockWord = unsigned __int128;

// Starts from the last byte so that byte 0 ends up lowest, whatever the machine's byte order. Bit
// n of the number is bit n % 8 of byte n / 8: bit 65 is bit 1 of byte 8.
BlockWord loadBlock(const uint8_t* block) {
    BlockWord word = 0;
    for (int i = 15; i >= 0; --i) word = word << 8 | block[i];
    return word;
}

void storeBlock(BlockWord word, uint8_t* block) {
    for (int i = 0; i < 16; ++i, word >>= 8) block[i] = static_cast<uint8_t>(word);
}

// Up to 32 bits from `position`.
unsigned bitsAt(const uint8_t* block, unsigned position, unsigned count) {
    // The mask is built in 64 bits because shifting a 32-bit one by a count of 32 would be
    // undefined.
    return static_cast<unsigned>(loadBlock(block) >> position) & static_cast<unsigned>((uint64_t{1} << count) - 1);
}

// Leaves the bits around the field as they were. Bits of the value above `count` are masked off,
// so they can't spill into the next field.
void putBitsAt(uint8_t* block, unsigned position, unsigned count, unsigned value) {
    const BlockWord mask = static_cast<BlockWord>((uint64_t{1} << count) - 1) << position;
    const BlockWord bits = (static_cast<BlockWord>(value) << position) & mask;
    storeBlock((loadBlock(block) & ~mask) | bits, block);
}

uint16_t pack565(const Rgba& colour) { return packRgb565(colour.r, colour.g, colour.b); }

// Repeats each channel's top bits below it so that full scale stays full: 31 becomes 255 and 16
// becomes 132.
Rgba unpack565(uint16_t packed) {
    const int r = packed >> 11, g = (packed >> 5) & 63, b = packed & 31;
    return {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
            static_cast<uint8_t>((b << 3) | (b >> 2)), 255};
}

// Alpha is left out. The largest result is 3 x 255 x 255 = 195075, well within an int.
int squaredRgbDistance(const Rgba& a, const Rgba& b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

}  // namespace

// Has to run again if the codebook changes, since the tables are worked out from it. It keeps a
// pointer and not a copy, so the codebook must outlive the use of these tables.
void Etc1sBlockTables::build(const Etc1sCodebook& codebook) {
    codebook_ = &codebook;
    const std::vector<Etc1sEndpoint>& endpoints = codebook.endpoints();
    const std::vector<Etc1sSelector>& selectors = codebook.selectors();
    palettes_.resize(endpoints.size() * 4);
    palettes565_.resize(endpoints.size() * 4);
    endpointEtc1_.resize(endpoints.size() * 4);
    selectorEtc1_.resize(selectors.size() * 4);
    selectorRanges_.resize(selectors.size());
    // The first four bytes of the ETC1 form depend on the endpoint alone and the last four on the
    // selector alone. A default value can therefore fill the other role while each part is made,
    // and writeEtc1() can join any two parts.
    const Etc1sSelector anySelector{};
    const Etc1sEndpoint anyEndpoint{};
    uint8_t block[8];
    for (size_t e = 0; e < endpoints.size(); ++e) {
        const Etc1sBlock etc1s(endpoints[e], anySelector);
        etc1s.palette(&palettes_[e * 4]);
        for (size_t k = e * 4; k < e * 4 + 4; ++k) palettes565_[k] = packRgb565(palettes_[k].r, palettes_[k].g, palettes_[k].b);
        etc1s.writeEtc1(block);
        std::memcpy(&endpointEtc1_[e * 4], block, 4);
    }
    for (size_t s = 0; s < selectors.size(); ++s) {
        Etc1sBlock(anyEndpoint, selectors[s]).writeEtc1(block);
        std::memcpy(&selectorEtc1_[s * 4], block + 4, 4);
        // Starting from the opposite extremes lets the first pixel set both. An entry that uses 1,
        // 2 and 3 is stored as 1 << 2 | 3 = 7.
        unsigned lowest = 3, highest = 0;
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned selector = selectors[s].at(i & 3, i >> 2);
            lowest = std::min(lowest, selector), highest = std::max(highest, selector);
        }
        selectorRanges_[s] = static_cast<uint8_t>(lowest << 2 | highest);
    }
    // Entries made from an earlier codebook would be wrong for this one. An empty table is also
    // what tells rangeWords() to size it afresh, so a format that isn't written takes up no
    // entries.
    for (std::vector<RangeWords>* table : {&bc1_, &bc3Alpha_, &eacAlpha_}) table->clear();
    for (std::vector<Bc7Words>* table : {&bc7Opaque_, &bc7Clear_, &bc7ColourHalf_, &bc7AlphaHalf_, &astcOpaque_})
        table->clear();
    astcColourHalf_.clear(), astcAlphaHalf_.clear();
    BlockPixels opaque;
    EacBlockEncoder::encodeAlpha(opaque, opaqueEac_);
}

// Gives what Etc1sBlock::unpack() gives, with the palette already worked out. Pixels are counted
// row by row, so i & 3 is x and i >> 2 is y.
void Etc1sBlockTables::unpack(Etc1sBlockRef block, BlockPixels& pixels) const {
    const Rgba* colours = palette(block.endpoint);
    const Etc1sSelector& selector = codebook_->selectors()[block.selector];
    for (unsigned i = 0; i < 16; ++i) pixels[i] = colours[selector.at(i & 3, i >> 2)];
}

void Etc1sBlockTables::unpackGreenIntoAlpha(Etc1sBlockRef block, BlockPixels& pixels) const {
    const Rgba* colours = palette(block.endpoint);
    const Etc1sSelector& selector = codebook_->selectors()[block.selector];
    for (unsigned i = 0; i < 16; ++i) pixels[i].a = colours[selector.at(i & 3, i >> 2)].g;
}

// Picks from colours that build() has already packed, so no pixel is converted here.
void Etc1sBlockTables::unpackRgb565(Etc1sBlockRef block, uint16_t pixels[16]) const {
    const uint16_t* colours = &palettes565_[size_t{block.endpoint} * 4];
    const Etc1sSelector& selector = codebook_->selectors()[block.selector];
    for (unsigned i = 0; i < 16; ++i) pixels[i] = colours[selector.at(i & 3, i >> 2)];
}

void Etc1sBlockTables::writeEtc1(Etc1sBlockRef block, uint8_t* out) const {
    std::memcpy(out, &endpointEtc1_[size_t{block.endpoint} * 4], 4);
    std::memcpy(out + 4, &selectorEtc1_[size_t{block.selector} * 4], 4);
}

// Endpoint 5 with selectors 1 to 3 is entry 5 x 16 + 7 = 87. The table is sized for the whole
// codebook on first use and not again until build() clears it, so a returned reference stays valid
// meanwhile, even while a second table is being sized. The caller checks `made` and fills the
// entry if needed.
template <typename Words>
Words& Etc1sBlockTables::rangeWords(std::vector<Words>& table, Etc1sBlockRef block) const {
    if (table.empty()) table.resize(codebook_->endpoints().size() * kRanges);
    return table[size_t{block.endpoint} * kRanges + selectorRanges_[block.selector]];
}

// The two ends of the colours the block uses become the BC1 end points, and each
// selector the nearest of the four colours they make.
void Etc1sBlockTables::makeBc1(Etc1sBlockRef block, RangeWords& words) const {
    const Rgba* colours = palette(block.endpoint);
    const unsigned lowest = lowestSelector(block.selector), highest = highestSelector(block.selector);
    uint16_t c0 = pack565(colours[highest]), c1 = pack565(colours[lowest]);
    // BC1 blends four colours only if the first end is the larger number; otherwise index 3 would
    // mean black and not a blend.
    if (c0 < c1) std::swap(c0, c1);
    words.words[0] = static_cast<uint8_t>(c0), words.words[1] = static_cast<uint8_t>(c0 >> 8);
    words.words[2] = static_cast<uint8_t>(c1), words.words[3] = static_cast<uint8_t>(c1 >> 8);
    if (c0 != c1) {  // equal ends leave every index 0, which reads the one colour
        const Rgba e0 = unpack565(c0), e1 = unpack565(c1);
        // In BC1's index order: the ends, then the blends one third and two thirds of the way. For
        // greys 255 and 0 the blends are 170 and 85, so a selector colour of grey 160 gets index
        // 2.
        Rgba ends[4] = {e0, e1, e0, e0};
        for (int c = 0; c < 3; ++c) {
            ends[2].set(c, (2 * e0[c] + e1[c]) / 3);
            ends[3].set(c, (e0[c] + 2 * e1[c]) / 3);
        }
        for (unsigned s = lowest; s <= highest; ++s) {
            int best = 0;
            for (int k = 1; k < 4; ++k) {
                if (squaredRgbDistance(colours[s], ends[k]) < squaredRgbDistance(colours[s], ends[best])) best = k;
            }
            words.indexOf[s] = static_cast<uint8_t>(best);
        }
    }
}

// Pixel k holds the alpha of selector lowest + k, the range repeating to fill the block.
BlockPixels Etc1sBlockTables::rangeAlphas(Etc1sBlockRef block) const {
    const Rgba* colours = palette(block.endpoint);
    const unsigned lowest = lowestSelector(block.selector), highest = highestSelector(block.selector);
    BlockPixels pixels;
    // The divisor is the number of selectors in the range, 1 to 4, so each value turns up within
    // the first four pixels. Selectors 1 to 3 are laid out as 1, 2, 3, 1, 2 and so on. The make
    // methods that run a block encoder rely on this to read selector s's index back from pixel s -
    // lowest.
    for (unsigned i = 0; i < 16; ++i) pixels[i].a = colours[lowest + i % (highest - lowest + 1)].g;
    return pixels;
}

// Encodes the range's values as if they were a block and learns each selector's index from the
// result. The encoder's index bytes stay in the entry, but writeBc3Alpha() takes just the two end
// bytes.
void Etc1sBlockTables::makeBc3Alpha(Etc1sBlockRef block, RangeWords& words) const {
    const unsigned lowest = lowestSelector(block.selector), highest = highestSelector(block.selector);
    const BlockPixels pixels = rangeAlphas(block);
    Bc1BlockEncoder::encodeAlpha(pixels, words.words);
    uint64_t indices = 0;
    // The 48 index bits run from the lowest up, three a pixel, so selector lowest + 2 is read from
    // bits 6 to 8.
    for (int i = 0; i < 6; ++i) indices |= uint64_t{words.words[2 + i]} << (8 * i);
    for (unsigned s = lowest; s <= highest; ++s) words.indexOf[s] = (indices >> (3 * (s - lowest))) & 7;
}

// EAC scores its choices by how often each value occurs; every value the range
// holds counts alike here.
void Etc1sBlockTables::makeEacAlpha(Etc1sBlockRef block, RangeWords& words) const {
    const unsigned lowest = lowestSelector(block.selector), highest = highestSelector(block.selector);
    const BlockPixels pixels = rangeAlphas(block);
    EacBlockEncoder::encodeAlpha(pixels, words.words);
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits = bits << 8 | words.words[2 + i];
    // EAC numbers its pixels column by column, the first in the top bits.
    for (unsigned s = lowest; s <= highest; ++s) {
        // With at most four values to look up, these pixels lie in the top row, four numbers
        // apart. Pixel 2 is number 8, so its index is at bits 21 to 23.
        const unsigned pixel = s - lowest, number = (pixel & 3) * 4 + (pixel >> 2);
        words.indexOf[s] = (bits >> (45 - 3 * number)) & 7;
    }
}

// The block's colours, each at least once, go through the mode 6 encoder; its ends
// then serve every block of the endpoint with the same selector range.
void Etc1sBlockTables::makeBc7(Etc1sBlockRef block, uint8_t alpha, Bc7Words& words) const {
    const Rgba* colours = palette(block.endpoint);
    const unsigned lowest = lowestSelector(block.selector), highest = highestSelector(block.selector);
    BlockPixels pixels;
    for (unsigned i = 0; i < 16; ++i) {
        pixels[i] = colours[lowest + i % (highest - lowest + 1)];
        // One alpha serves the whole block. It is part of the stored ends, which is why writeBc7()
        // keeps separate tables for 255 and 0.
        pixels[i].a = alpha;
    }
    Bc7BlockEncoder::encodeSingleLine(pixels, words.words);
    for (unsigned s = lowest; s <= highest; ++s) {
        const unsigned pixel = s - lowest;
        // BC7 takes the top bit of the first pixel's index to be 0 and doesn't store it. With a
        // lowest selector of 1, selector 3 is pixel 2 and is read from bits 72 to 75.
        const unsigned index = pixel == 0 ? bitsAt(words.words, kBc7IndexStart, 3)
                                          : bitsAt(words.words, kBc7IndexStart + 4 * pixel - 1, 4);
        words.indexOf[s] = static_cast<uint8_t>(index);
    }
    // Empties the 63 index bits so that writeBc7() can OR its own in. This has to follow the
    // reading of the indices and come before the copy to `swapped`, which needs them empty too.
    putBitsAt(words.words, kBc7IndexStart, 32, 0);
    putBitsAt(words.words, kBc7IndexStart + 32, 31, 0);
    // The same line run backwards, for blocks whose first pixel would need an index of 8 or more.
    // Index i becomes 15 - i and still gives the same colour, because BC7's weights are symmetric.
    std::memcpy(words.swapped, words.words, 16);
    for (unsigned field = 0; field < 4; ++field) {  // the 7-bit ends of r, g, b and a
        const unsigned at = 7 + field * 14;
        const unsigned first = bitsAt(words.words, at, 7), second = bitsAt(words.words, at + 7, 7);
        putBitsAt(words.swapped, at, 7, second);
        putBitsAt(words.swapped, at + 7, 7, first);
    }
    // These are the lowest bits of the two ends, one for each end, so they have to move along with
    // them.
    putBitsAt(words.swapped, 63, 1, bitsAt(words.words, 64, 1));
    putBitsAt(words.swapped, 64, 1, bitsAt(words.words, 63, 1));
}

void Etc1sBlockTables::writeBc7(Etc1sBlockRef block, bool opaque, uint8_t* out) {
    Bc7Words& words = rangeWords(opaque ? bc7Opaque_ : bc7Clear_, block);
    if (!words.made) makeBc7(block, opaque ? 255 : 0, words), words.made = true;
    const Etc1sSelector& selector = codebook_->selectors()[block.selector];
    // The first pixel has 3 bits, so its index must be below 8. If it is 11, the swapped ends turn
    // it into 4, and an index of 2 elsewhere into 13.
    const bool swap = words.indexOf[selector.at(0, 0)] >= 8;
    uint64_t indices = 0;  // from bit 65 on
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned index = words.indexOf[selector.at(i & 3, i >> 2)];
        // Pixel 0 takes bits 0 to 2, pixel 1 bits 3 to 6, and pixel 15 ends at bit 62, so 64 bits
        // hold the set.
        indices |= uint64_t{swap ? 15 - index : index} << (i == 0 ? 0 : 4 * i - 1);
    }
    storeBlock(loadBlock(swap ? words.swapped : words.words) | static_cast<BlockWord>(indices) << kBc7IndexStart, out);
}

// Mode 5's colour ends sit at bit 8 (7 bits each), its alpha ends at bit 50 (8 bits
// each), and its two index sets of 31 bits at 66 and 97.
constexpr unsigned kMode5ColourIndices = 66;
constexpr unsigned kMode5AlphaIndices = 97;

// The first pixel's field again lacks its top bit, so the later ones start a bit early: pixel 2 is
// at start + 3.
unsigned twoBitIndexAt(const uint8_t* block, unsigned start, unsigned pixel) {
    return pixel == 0 ? bitsAt(block, start, 1) : bitsAt(block, start + 2 * pixel - 1, 2);
}

// Both fields are read before either is written; otherwise the second would get its own value
// back.
void swapFields(uint8_t* block, unsigned at, unsigned width) {
    const unsigned first = bitsAt(block, at, width), second = bitsAt(block, at + width, width);
    putBitsAt(block, at, width, second);
    putBitsAt(block, at + width, width, first);
}

// One half of a mode 5 block from the range's values alone: the colours (their alpha
// left opaque) or the alpha values (on black).
void Etc1sBlockTables::makeBc7Half(Etc1sBlockRef block, bool alphaHalf, Bc7Words& words) const {
    const BlockPixels pixels = alphaHalf ? rangeAlphas(block) : [&] {
        const Rgba* colours = palette(block.endpoint);
        const unsigned lowest = lowestSelector(block.selector), highest = highestSelector(block.selector);
        BlockPixels range;
        for (unsigned i = 0; i < 16; ++i) range[i] = colours[lowest + i % (highest - lowest + 1)];
        return range;
    }();
    Bc7BlockEncoder::encodeSeparateLines(pixels, words.words);
    // The encoder fills a whole mode 5 block, but just the wanted half's ends and indices matter.
    // writeBc7() takes the other half from another entry.
    const unsigned start = alphaHalf ? kMode5AlphaIndices : kMode5ColourIndices;
    const unsigned lowest = lowestSelector(block.selector), highest = highestSelector(block.selector);
    for (unsigned s = lowest; s <= highest; ++s)
        words.indexOf[s] = static_cast<uint8_t>(twoBitIndexAt(words.words, start, s - lowest));
    std::memcpy(words.swapped, words.words, 16);
    // Mode 5 ends have no shared low bits, so moving the fields is enough. The encoder's indices
    // stay in both forms, and writeBc7() masks them off.
    if (alphaHalf) {
        swapFields(words.swapped, 50, 8);
    } else {
        for (unsigned c = 0; c < 3; ++c) swapFields(words.swapped, 8 + 14 * c, 7);
    }
}

// Mode 5 gives colour and alpha separate ends and indices, so entries are kept per half and not
// per pair. The two blocks may differ in both endpoint and selector.
void Etc1sBlockTables::writeBc7(Etc1sBlockRef colour, Etc1sBlockRef alpha, uint8_t* out) {
    Bc7Words& colourWords = rangeWords(bc7ColourHalf_, colour);
    if (!colourWords.made) makeBc7Half(colour, false, colourWords), colourWords.made = true;
    Bc7Words& alphaWords = rangeWords(bc7AlphaHalf_, alpha);
    if (!alphaWords.made) makeBc7Half(alpha, true, alphaWords), alphaWords.made = true;
    const Etc1sSelector& colourSelector = codebook_->selectors()[colour.selector];
    const Etc1sSelector& alphaSelector = codebook_->selectors()[alpha.selector];
    // An index of 2 or 3 doesn't fit the first pixel's single bit. Colour and alpha decide
    // separately: a first colour index of 3 turns colour indices into 3 - c, while alpha may stay
    // as it is.
    const bool swapColour = colourWords.indexOf[colourSelector.at(0, 0)] >= 2;
    const bool swapAlpha = alphaWords.indexOf[alphaSelector.at(0, 0)] >= 2;
    const uint8_t* colourBlock = swapColour ? colourWords.swapped : colourWords.words;
    const uint8_t* alphaBlock = swapAlpha ? alphaWords.swapped : alphaWords.words;
    // Mode, rotation and colour ends from the colour half, alpha ends from the other.
    const BlockWord colourEnds = (BlockWord{1} << 50) - 1, alphaEnds = ((BlockWord{1} << 16) - 1) << 50;
    // Bits 0 to 49 come from the colour half and 50 to 65 from the alpha half. Leftover indices
    // from bit 66 up are dropped.
    const BlockWord ends = (loadBlock(colourBlock) & colourEnds) | (loadBlock(alphaBlock) & alphaEnds);
    uint32_t colourIndices = 0, alphaIndices = 0;
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned c = colourWords.indexOf[colourSelector.at(i & 3, i >> 2)];
        const unsigned a = alphaWords.indexOf[alphaSelector.at(i & 3, i >> 2)];
        const unsigned shift = i == 0 ? 0 : 2 * i - 1;
        colourIndices |= (swapColour ? 3 - c : c) << shift;
        alphaIndices |= (swapAlpha ? 3 - a : a) << shift;
    }
    storeBlock(ends | static_cast<BlockWord>(colourIndices) << kMode5ColourIndices |
                   static_cast<BlockWord>(alphaIndices) << kMode5AlphaIndices,
               out);
}

// The opaque ASTC encoder's weights are 3 bits a texel, laid from the block's top bit
// down in reversed order; pixel k's sit at bits 127 - 3k down to 125 - 3k.
constexpr unsigned kAstcWeightBits = 3;

// ASTC has no rule about the first texel's index, so one order of the ends serves the whole range
// and `swapped` isn't filled.
void Etc1sBlockTables::makeOpaqueAstc(Etc1sBlockRef block, Bc7Words& words) const {
    const Rgba* colours = palette(block.endpoint);
    const unsigned lowest = lowestSelector(block.selector), highest = highestSelector(block.selector);
    BlockPixels pixels;
    for (unsigned i = 0; i < 16; ++i) pixels[i] = colours[lowest + i % (highest - lowest + 1)];
    AstcBlockEncoder::encode(pixels, words.words);
    for (unsigned s = lowest; s <= highest; ++s) {
        unsigned weight = 0;
        // A weight's lowest bit is nearest the top: pixel 1 has bit 0 at 124, bit 1 at 123 and bit
        // 2 at 122.
        for (unsigned b = 0; b < kAstcWeightBits; ++b)
            weight |= bitsAt(words.words, 127 - (s - lowest) * kAstcWeightBits - b, 1) << b;
        words.indexOf[s] = static_cast<uint8_t>(weight);
    }
    // Empties bits 80 to 95 here and 96 to 127 next, the room of the sixteen weights, because
    // writeOpaqueAstc() ORs into it.
    putBitsAt(words.words, 128 - 16 * kAstcWeightBits, 16 * kAstcWeightBits - 32, 0);
    putBitsAt(words.words, 96, 32, 0);
}

void Etc1sBlockTables::writeOpaqueAstc(Etc1sBlockRef block, uint8_t* out) {
    Bc7Words& words = rangeWords(astcOpaque_, block);
    if (!words.made) makeOpaqueAstc(block, words), words.made = true;
    const Etc1sSelector& selector = codebook_->selectors()[block.selector];
    std::memcpy(out, words.words, 16);
    // Written forwards into a stream of their own, then laid in bit-reversed.
    uint64_t stream = 0;
    for (unsigned i = 0; i < 16; ++i)
        stream |= uint64_t{words.indexOf[selector.at(i & 3, i >> 2)]} << (i * kAstcWeightBits);
    // Stream bit 0 becomes bit 127. A weight of 5 at pixel 1 sets stream bits 3 and 5; with other
    // weights 0, byte 0 is 0x28 and is laid in as 0x14, setting bits 124 and 122.
    for (unsigned i = 0; i < 6; ++i)
        out[15 - i] = static_cast<uint8_t>(out[15 - i] | reversedBits(static_cast<uint8_t>(stream >> (8 * i))));
}

// As the ASTC encoder fits its two-plane form: the colour line's ends on 7 bits, the
// brighter second, and three steps along it.
void Etc1sBlockTables::makeAstcColourHalf(Etc1sBlockRef block, AstcHalf& half) const {
    const Rgba* colours = palette(block.endpoint);
    const unsigned lowest = lowestSelector(block.selector), highest = highestSelector(block.selector);
    BlockPixels pixels;
    for (unsigned i = 0; i < 16; ++i) pixels[i] = colours[lowest + i % (highest - lowest + 1)];
    int low[4], high[4];
    ColourLine(pixels, 3).ends(low, high);
    // Repeats the top bit below, so 127 gives 255 and 64 gives 129. The steps are made from these
    // widened ends so that the fit takes in the loss to 7 bits.
    const auto expand = [](int v) { return (v << 1) | (v >> 6); };
    int e0[3], e1[3];
    for (int c = 0; c < 3; ++c) {
        half.ends7[0][c] = low[c] >> 1, half.ends7[1][c] = high[c] >> 1;
        e0[c] = expand(half.ends7[0][c]), e1[c] = expand(half.ends7[1][c]);
    }
    // ASTC reads directly stored RGB ends with blue contraction when the second has the lower sum,
    // so the brighter one must come second. Swapping before the steps are made means that no index
    // needs flipping.
    if (e1[0] + e1[1] + e1[2] < e0[0] + e0[1] + e0[2]) {
        std::swap(half.ends7[0], half.ends7[1]);
        std::swap(e0, e1);
    }
    Rgba steps[3];
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) steps[i].set(c, astcInterpolate(e0[c], e1[c], i * 32));
    }
    for (unsigned s = lowest; s <= highest; ++s) {
        const int step = nearestEntry(colours[s], steps, 3, 3);
        half.indexOf[s] = static_cast<uint8_t>(step);
        // Keeps the largest miss in a single channel over the range, which writeAstc() holds
        // against its limit.
        for (int c = 0; c < 3; ++c) half.worstMiss = std::max(half.worstMiss, std::abs(steps[step][c] - colours[s][c]));
    }
}

// Alpha doesn't fall as the selector rises, so the range's first and last values are the ends and
// no line is fitted. ASTC's order test looks at colour alone, so these ends need no swap.
void Etc1sBlockTables::makeAstcAlphaHalf(Etc1sBlockRef block, AstcHalf& half) const {
    const Rgba* colours = palette(block.endpoint);
    const unsigned lowest = lowestSelector(block.selector), highest = highestSelector(block.selector);
    half.ends7[0][0] = colours[lowest].g >> 1;
    // The low end is rounded down and the high end up: 181 becomes 91. 255 would become 128, which
    // 7 bits can't hold, hence the cap.
    half.ends7[1][0] = std::min(127, (colours[highest].g + 1) >> 1);
    const auto expand = [](int v) { return (v << 1) | (v >> 6); };
    const int e0 = expand(half.ends7[0][0]), e1 = expand(half.ends7[1][0]);
    for (unsigned s = lowest; s <= highest; ++s) {
        int best = 0;
        for (int k = 1; k < 3; ++k) {
            if (std::abs(astcInterpolate(e0, e1, k * 32) - colours[s].g) <
                std::abs(astcInterpolate(e0, e1, best * 32) - colours[s].g))
                best = k;
        }
        half.indexOf[s] = static_cast<uint8_t>(best);
        half.worstMiss = std::max(half.worstMiss, std::abs(astcInterpolate(e0, e1, best * 32) - colours[s].g));
    }
}

// Returns false with `out` untouched if three steps miss a value of either range by more than
// kAstcStepMiss; the caller then needs another way to encode the block. The miss is kept with the
// entry, so later blocks of that range are judged without a new fit.
bool Etc1sBlockTables::writeAstc(Etc1sBlockRef colour, Etc1sBlockRef alpha, uint8_t* out) {
    AstcHalf& colourHalf = rangeWords(astcColourHalf_, colour);
    if (!colourHalf.made) makeAstcColourHalf(colour, colourHalf), colourHalf.made = true;
    AstcHalf& alphaHalf = rangeWords(astcAlphaHalf_, alpha);
    if (!alphaHalf.made) makeAstcAlphaHalf(alpha, alphaHalf), alphaHalf.made = true;
    if (colourHalf.worstMiss > kAstcStepMiss || alphaHalf.worstMiss > kAstcStepMiss) return false;
    int ends7[2][4];
    for (int end = 0; end < 2; ++end) {
        for (int c = 0; c < 3; ++c) ends7[end][c] = colourHalf.ends7[end][c];
        ends7[end][3] = alphaHalf.ends7[end][0];
    }
    const Etc1sSelector& colourSelector = codebook_->selectors()[colour.selector];
    const Etc1sSelector& alphaSelector = codebook_->selectors()[alpha.selector];
    int weights[32];
    for (unsigned i = 0; i < 16; ++i) {
        // The two planes' weights alternate, colour first, as step numbers 0 to 2.
        weights[2 * i] = colourHalf.indexOf[colourSelector.at(i & 3, i >> 2)];
        weights[2 * i + 1] = alphaHalf.indexOf[alphaSelector.at(i & 3, i >> 2)];
    }
    AstcBlockEncoder::writeDualPlane(ends7, weights, out);
    return true;
}

void Etc1sBlockTables::writeBc1(Etc1sBlockRef block, uint8_t* out) {
    RangeWords& words = rangeWords(bc1_, block);
    if (!words.made) makeBc1(block, words), words.made = true;
    const Etc1sSelector& selector = codebook_->selectors()[block.selector];
    uint32_t indices = 0;
    // Pixel 0 takes the lowest two bits and pixel 15 the highest two.
    for (unsigned i = 0; i < 16; ++i) indices |= uint32_t{words.indexOf[selector.at(i & 3, i >> 2)]} << (2 * i);
    std::memcpy(out, words.words, 4);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

void Etc1sBlockTables::writeBc3Alpha(const Etc1sBlockRef* block, uint8_t* out) {
    if (block == nullptr) {
        // Without an alpha block, both ends are 255 and the zero indices pick the first, so the
        // result is opaque.
        out[0] = out[1] = 255;
        std::memset(out + 2, 0, 6);
        return;
    }
    RangeWords& words = rangeWords(bc3Alpha_, *block);
    if (!words.made) makeBc3Alpha(*block, words), words.made = true;
    const Etc1sSelector& selector = codebook_->selectors()[block->selector];
    uint64_t indices = 0;
    for (unsigned i = 0; i < 16; ++i) indices |= uint64_t{words.indexOf[selector.at(i & 3, i >> 2)]} << (3 * i);
    out[0] = words.words[0], out[1] = words.words[1];
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

void Etc1sBlockTables::writeEacAlpha(const Etc1sBlockRef* block, uint8_t* out) {
    if (block == nullptr) {
        std::memcpy(out, opaqueEac_, 8);
        return;
    }
    RangeWords& words = rangeWords(eacAlpha_, *block);
    if (!words.made) makeEacAlpha(*block, words), words.made = true;
    const Etc1sSelector& selector = codebook_->selectors()[block->selector];
    uint64_t bits = 0;
    for (unsigned x = 0; x < 4; ++x) {
        // Going down the columns matches EAC's numbering, and the first pixel ends up in the top
        // three of the 48 bits. The pixel at x 1, y 0 is number 4 and lands at bits 33 to 35. The
        // bytes then go out highest first.
        for (unsigned y = 0; y < 4; ++y) bits = bits << 3 | words.indexOf[selector.at(x, y)];
    }
    out[0] = words.words[0], out[1] = words.words[1];
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>(bits >> (40 - 8 * i));
}

}  // namespace kite::basis
