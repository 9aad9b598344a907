#include "transcoder/Etc1sBlockTables.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "transcoder/Bc1BlockEncoder.h"
#include "transcoder/EacBlockEncoder.h"
#include "transcoder/Etc1sBlock.h"

namespace kite::basis {

namespace {

constexpr size_t kRanges = 16;  // lowest selector x 4 + highest

uint16_t pack565(const Rgba& colour) { return packRgb565(colour.r, colour.g, colour.b); }

Rgba unpack565(uint16_t packed) {
    const int r = packed >> 11, g = (packed >> 5) & 63, b = packed & 31;
    return {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
            static_cast<uint8_t>((b << 3) | (b >> 2)), 255};
}

int squaredRgbDistance(const Rgba& a, const Rgba& b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

}  // namespace

void Etc1sBlockTables::build(const Etc1sCodebook& codebook) {
    codebook_ = &codebook;
    const std::vector<Etc1sEndpoint>& endpoints = codebook.endpoints();
    const std::vector<Etc1sSelector>& selectors = codebook.selectors();
    palettes_.resize(endpoints.size() * 4);
    endpointEtc1_.resize(endpoints.size() * 4);
    selectorEtc1_.resize(selectors.size() * 4);
    selectorRanges_.resize(selectors.size());
    const Etc1sSelector anySelector{};
    const Etc1sEndpoint anyEndpoint{};
    uint8_t block[8];
    for (size_t e = 0; e < endpoints.size(); ++e) {
        const Etc1sBlock etc1s(endpoints[e], anySelector);
        etc1s.palette(&palettes_[e * 4]);
        etc1s.writeEtc1(block);
        std::memcpy(&endpointEtc1_[e * 4], block, 4);
    }
    for (size_t s = 0; s < selectors.size(); ++s) {
        Etc1sBlock(anyEndpoint, selectors[s]).writeEtc1(block);
        std::memcpy(&selectorEtc1_[s * 4], block + 4, 4);
        unsigned lowest = 3, highest = 0;
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned selector = selectors[s].at(i & 3, i >> 2);
            lowest = std::min(lowest, selector), highest = std::max(highest, selector);
        }
        selectorRanges_[s] = static_cast<uint8_t>(lowest << 2 | highest);
    }
    bc1_.clear(), bc3Alpha_.clear(), eacAlpha_.clear();
    BlockPixels opaque;
    EacBlockEncoder::encodeAlpha(opaque, opaqueEac_);
}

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

void Etc1sBlockTables::writeEtc1(Etc1sBlockRef block, uint8_t* out) const {
    std::memcpy(out, &endpointEtc1_[size_t{block.endpoint} * 4], 4);
    std::memcpy(out + 4, &selectorEtc1_[size_t{block.selector} * 4], 4);
}

Etc1sBlockTables::RangeWords& Etc1sBlockTables::rangeWords(std::vector<RangeWords>& table, Etc1sBlockRef block) const {
    if (table.empty()) table.resize(codebook_->endpoints().size() * kRanges);
    return table[size_t{block.endpoint} * kRanges + selectorRanges_[block.selector]];
}

// The two ends of the colours the block uses become the BC1 end points, and each
// selector the nearest of the four colours they make.
void Etc1sBlockTables::makeBc1(Etc1sBlockRef block, RangeWords& words) const {
    const Rgba* colours = palette(block.endpoint);
    const unsigned lowest = lowestSelector(block.selector), highest = highestSelector(block.selector);
    uint16_t c0 = pack565(colours[highest]), c1 = pack565(colours[lowest]);
    if (c0 < c1) std::swap(c0, c1);
    words.words[0] = static_cast<uint8_t>(c0), words.words[1] = static_cast<uint8_t>(c0 >> 8);
    words.words[2] = static_cast<uint8_t>(c1), words.words[3] = static_cast<uint8_t>(c1 >> 8);
    if (c0 != c1) {  // equal ends leave every index 0, which reads the one colour
        const Rgba e0 = unpack565(c0), e1 = unpack565(c1);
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
    for (unsigned i = 0; i < 16; ++i) pixels[i].a = colours[lowest + i % (highest - lowest + 1)].g;
    return pixels;
}

void Etc1sBlockTables::makeBc3Alpha(Etc1sBlockRef block, RangeWords& words) const {
    const unsigned lowest = lowestSelector(block.selector), highest = highestSelector(block.selector);
    const BlockPixels pixels = rangeAlphas(block);
    Bc1BlockEncoder::encodeAlpha(pixels, words.words);
    uint64_t indices = 0;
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
        const unsigned pixel = s - lowest, number = (pixel & 3) * 4 + (pixel >> 2);
        words.indexOf[s] = (bits >> (45 - 3 * number)) & 7;
    }
}

void Etc1sBlockTables::writeBc1(Etc1sBlockRef block, uint8_t* out) {
    RangeWords& words = rangeWords(bc1_, block);
    if (!words.made) makeBc1(block, words), words.made = true;
    const Etc1sSelector& selector = codebook_->selectors()[block.selector];
    uint32_t indices = 0;
    for (unsigned i = 0; i < 16; ++i) indices |= uint32_t{words.indexOf[selector.at(i & 3, i >> 2)]} << (2 * i);
    std::memcpy(out, words.words, 4);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

void Etc1sBlockTables::writeBc3Alpha(const Etc1sBlockRef* block, uint8_t* out) {
    if (block == nullptr) {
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
        for (unsigned y = 0; y < 4; ++y) bits = bits << 3 | words.indexOf[selector.at(x, y)];
    }
    out[0] = words.words[0], out[1] = words.words[1];
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>(bits >> (40 - 8 * i));
}

}  // namespace kite::basis
