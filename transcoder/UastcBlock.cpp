#include "transcoder/UastcBlock.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

#include "transcoder/AstcQuantisation.h"
#include "transcoder/BlockBitWriter.h"

namespace kite::basis {

namespace {

struct ModeLayout {
    uint8_t code;
    uint8_t codeLength;
    uint8_t subsets;
    uint8_t planes;
    uint8_t components;  // 2: luminance + alpha, 3: RGB, 4: RGBA
    uint8_t endpointRange;
    uint8_t weightBits;
    uint8_t hintBits;  // transcoding hints between the mode code and the partition
};

constexpr int kSolidMode = 8;
constexpr int kThreeSubsetMode = 3;
constexpr int kSplitThreeSubsetMode = 7;  // two ASTC subsets drawn from three-subset shapes
constexpr int kLuminanceDualPlaneMode = 17;

constexpr ModeLayout kModes[UastcBlock::kModeCount] = {
    {0x01, 4, 1, 1, 3, 19, 4, 15}, {0x35, 6, 1, 1, 3, 20, 2, 15}, {0x1D, 5, 2, 1, 3, 8, 3, 15},
    {0x03, 5, 3, 1, 3, 7, 2, 15},  {0x13, 5, 2, 1, 3, 12, 2, 15}, {0x0B, 5, 1, 1, 3, 20, 3, 15},
    {0x1B, 5, 1, 2, 3, 18, 2, 15}, {0x07, 5, 2, 1, 3, 12, 2, 15}, {0x17, 5, 0, 0, 4, 0, 0, 0},
    {0x0F, 5, 2, 1, 4, 8, 2, 23},  {0x02, 3, 1, 1, 4, 13, 4, 17}, {0x00, 2, 1, 2, 4, 13, 2, 17},
    {0x06, 3, 1, 1, 4, 19, 3, 17}, {0x1F, 5, 1, 2, 4, 20, 1, 23}, {0x0D, 5, 1, 1, 4, 20, 2, 23},
    {0x05, 7, 1, 1, 2, 20, 4, 23}, {0x15, 6, 2, 1, 2, 20, 2, 23}, {0x25, 6, 1, 2, 2, 20, 2, 23},
    {0x09, 4, 1, 1, 3, 11, 5, 15},
};

// The ASTC partition seeds the partition index of a block selects.
constexpr uint16_t kTwoSubsetSeeds[] = {28,  20,  16,  29,  91,  9,   107, 72,  149, 204, 50,  114, 496, 17,  78,
                                        39,  252, 828, 43,  156, 116, 210, 476, 273, 684, 359, 246, 195, 694, 524};
constexpr uint16_t kThreeSubsetSeeds[] = {260, 74, 32, 156, 183, 15, 745, 0, 335, 902, 254};
constexpr uint16_t kSplitThreeSubsetSeeds[] = {36,  48,  61,  137, 161, 183, 226, 281, 302, 307,
                                               479, 495, 593, 594, 605, 799, 812, 988, 993};

// A partition with its anchor texels: the first texel of each subset, whose weight is
// stored with one bit less (its top bit is zero).
struct Partition {
    PartitionPattern subsetOf{};
    uint16_t anchorMask = 1;
    uint16_t seed = 0;
};

Partition makePartition(uint32_t seed, int subsets) {
    Partition partition;
    partition.subsetOf = astcPartitionPattern(seed, subsets);
    partition.seed = static_cast<uint16_t>(seed);
    partition.anchorMask = 0;
    for (int subset = 0; subset < subsets; ++subset) {
        for (int i = 0; i < 16; ++i) {
            if (partition.subsetOf[i] == subset) {
                partition.anchorMask = static_cast<uint16_t>(partition.anchorMask | (1u << i));
                break;
            }
        }
    }
    return partition;
}

template <size_t N>
std::array<Partition, N> makePartitions(const uint16_t (&seeds)[N], int subsets) {
    std::array<Partition, N> partitions;
    for (size_t i = 0; i < N; ++i) partitions[i] = makePartition(seeds[i], subsets);
    return partitions;
}

struct PartitionTables {
    std::array<Partition, std::size(kTwoSubsetSeeds)> twoSubsets = makePartitions(kTwoSubsetSeeds, 2);
    std::array<Partition, std::size(kThreeSubsetSeeds)> threeSubsets = makePartitions(kThreeSubsetSeeds, 3);
    std::array<Partition, std::size(kSplitThreeSubsetSeeds)> splitThreeSubsets =
        makePartitions(kSplitThreeSubsetSeeds, 2);
};

const PartitionTables& partitionTables() {
    static const PartitionTables tables;
    return tables;
}

// The block's 128 bits, read from bit 0 up.
class BlockBits {
public:
    explicit BlockBits(const uint8_t* block) {
        uint64_t low = 0, high = 0;
        std::memcpy(&low, block, 8);
        std::memcpy(&high, block + 8, 8);
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "blocks are read as little-endian words");
        bits_ = static_cast<unsigned __int128>(high) << 64 | low;
    }
    // Up to 31 bits; bits past the end of the block read as zero.
    uint32_t get(int count) {
        const int at = position_;
        position_ += count;
        if (at >= 128) return 0;
        return static_cast<uint32_t>(bits_ >> at) & ((1u << count) - 1);
    }
    void skip(int count) { position_ += count; }
    // Every bit not read yet, from the lowest up.
    unsigned __int128 rest() const { return position_ >= 128 ? 0 : bits_ >> position_; }

private:
    unsigned __int128 bits_ = 0;
    int position_ = 0;
};

constexpr int kMaxEndpointValues = 18;  // three RGB subsets

// The endpoint values of a block, each as stored (plain bits and trit or quint) and
// spread over 0..255.
// Only the first `count` entries are set: a block is read in far less time than
// clearing them all takes.
struct Endpoints {
    int count = 0;
    uint32_t bits[kMaxEndpointValues];
    uint32_t extra[kMaxEndpointValues];
    int values[kMaxEndpointValues];
};

// Every value of every endpoint range spread over 0..255, indexed by the trit or quint
// above the plain bits; and the base-3 and base-5 digits of every packed group.
struct EndpointTables {
    uint8_t values[kIseRangeCount][256] = {};
    uint8_t tritDigits[256][5] = {};
    uint8_t quintDigits[128][3] = {};
    EndpointTables() {
        for (int range = 0; range < kIseRangeCount; ++range) {
            const IseRange r = iseRange(range);
            const uint32_t levels = r.trit ? 3 : r.quint ? 5 : 1;
            for (uint32_t extra = 0; extra < levels; ++extra) {
                for (uint32_t plain = 0; plain < (1u << r.bits); ++plain)
                    values[range][extra << r.bits | plain] = static_cast<uint8_t>(unquantiseEndpoint(range, plain, extra));
            }
        }
        for (uint32_t packed = 0; packed < 256; ++packed) {
            for (uint32_t i = 0, rest = packed; i < 5; ++i, rest /= 3) tritDigits[packed][i] = static_cast<uint8_t>(rest % 3);
        }
        for (uint32_t packed = 0; packed < 128; ++packed) {
            for (uint32_t i = 0, rest = packed; i < 3; ++i, rest /= 5) quintDigits[packed][i] = static_cast<uint8_t>(rest % 5);
        }
    }
};

[[gnu::always_inline]] inline const EndpointTables& endpointTables() {
    static const EndpointTables tables;
    return tables;
}

// Reads the endpoint values: the trits or quints come first, five trits to 8 bits or
// three quints to 7 bits as plain base-3/base-5 numbers (a shorter last group takes
// fewer bits), then every value's plain bits. The range and count are fixed per mode,
// so every field sits at a place known when this is built.
template <int Range, int Count>
[[gnu::always_inline]] inline bool readEndpointsOf(BlockBits& bits, Endpoints& endpoints) {
    constexpr IseRange r = iseRange(Range);
    const EndpointTables& tables = endpointTables();
    endpoints.count = Count;
    if constexpr (r.trit || r.quint) {
        constexpr int kTritGroupBits[6] = {0, 2, 4, 5, 7, 8};
        constexpr int kQuintGroupBits[4] = {0, 3, 5, 7};
        constexpr uint32_t kTritGroupLevels[6] = {1, 3, 9, 27, 81, 243};
        constexpr uint32_t kQuintGroupLevels[4] = {1, 5, 25, 125};
        constexpr int groupSize = r.trit ? 5 : 3;
#pragma GCC unroll 6
        for (int first = 0; first < Count; first += groupSize) {
            const int inGroup = Count - first < groupSize ? Count - first : groupSize;
            const uint32_t packed = bits.get(r.trit ? kTritGroupBits[inGroup] : kQuintGroupBits[inGroup]);
            // More levels than the group can hold.
            if (packed >= (r.trit ? kTritGroupLevels[inGroup] : kQuintGroupLevels[inGroup])) return false;
            const uint8_t* digits = r.trit ? tables.tritDigits[packed] : tables.quintDigits[packed];
            for (int i = 0; i < inGroup; ++i) endpoints.extra[first + i] = digits[i];
        }
    } else {
        for (int i = 0; i < Count; ++i) endpoints.extra[i] = 0;
    }
    const uint8_t* values = tables.values[Range];
#pragma GCC unroll 18
    for (int i = 0; i < Count; ++i) {
        endpoints.bits[i] = bits.get(r.bits);
        endpoints.values[i] = values[endpoints.extra[i] << r.bits | endpoints.bits[i]];
    }
    return true;
}

const Partition* partitionOf(int mode, BlockBits& bits) {
    static const Partition kSingle{};
    const ModeLayout& layout = kModes[mode];
    if (layout.subsets == 1) return &kSingle;
    const PartitionTables& tables = partitionTables();
    if (mode == kThreeSubsetMode) {
        const uint32_t index = bits.get(4);
        return index < tables.threeSubsets.size() ? &tables.threeSubsets[index] : nullptr;
    }
    const uint32_t index = bits.get(5);
    if (mode == kSplitThreeSubsetMode)
        return index < tables.splitThreeSubsets.size() ? &tables.splitThreeSubsets[index] : nullptr;
    return index < tables.twoSubsets.size() ? &tables.twoSubsets[index] : nullptr;
}

Rgba endpointColour(const ModeLayout& layout, const int* values, int which) {
    Rgba colour;
    switch (layout.components) {
    case 2:
        colour.r = colour.g = colour.b = static_cast<uint8_t>(values[which]);
        colour.a = static_cast<uint8_t>(values[2 + which]);
        break;
    default:
        colour.r = static_cast<uint8_t>(values[which]);
        colour.g = static_cast<uint8_t>(values[2 + which]);
        colour.b = static_cast<uint8_t>(values[4 + which]);
        colour.a = layout.components == 4 ? static_cast<uint8_t>(values[6 + which]) : 255;
        break;
    }
    return colour;
}

void unpackSolid(BlockBits& bits, BlockPixels& pixels) {
    Rgba colour;
    colour.r = static_cast<uint8_t>(bits.get(8));
    colour.g = static_cast<uint8_t>(bits.get(8));
    colour.b = static_cast<uint8_t>(bits.get(8));
    colour.a = static_cast<uint8_t>(bits.get(8));
    pixels.fill(colour);
}

}  // namespace

namespace {

constexpr int kLongestModeCode = 7;

// The mode of every value of a block's first seven bits, -1 for codes no mode has.
struct ModeTable {
    int8_t modeOfCode[1 << kLongestModeCode];
    ModeTable() {
        for (uint32_t code = 0; code < std::size(modeOfCode); ++code) {
            modeOfCode[code] = -1;
            for (int mode = 0; mode < UastcBlock::kModeCount; ++mode) {
                if ((code & ((1u << kModes[mode].codeLength) - 1)) == kModes[mode].code) {
                    modeOfCode[code] = static_cast<int8_t>(mode);
                    break;
                }
            }
        }
    }
};

}  // namespace

int UastcBlock::modeOf(const uint8_t* block) {
    static const ModeTable table;
    return table.modeOfCode[block[0] & ((1u << kLongestModeCode) - 1)];
}

bool UastcBlock::etcHints(const uint8_t* block, EtcHints& hints) {
    const int mode = modeOf(block);
    if (mode < 0 || mode == kSolidMode) return false;
    BlockBits bits(block);
    // One or two BC1 hint bits come first; the modes with 17 hint bits have one and no
    // ETC1 bias, the others two and a 5-bit bias after the tables.
    const int hintBits = kModes[mode].hintBits;
    bits.skip(kModes[mode].codeLength + (hintBits == 17 ? 1 : 2));
    hints.flip = bits.get(1) != 0;
    hints.differential = bits.get(1) != 0;
    hints.tables[0] = static_cast<int>(bits.get(3));
    hints.tables[1] = static_cast<int>(bits.get(3));
    hints.hasAlpha = kModes[mode].components != 3;
    if (!hints.hasAlpha) return true;
    if (hintBits != 17) bits.skip(5);
    hints.eacTable = static_cast<int>(bits.get(4));
    hints.eacMultiplier = static_cast<int>(bits.get(4));
    return true;
}

namespace {

// Everything a block holds besides its hints.
struct Fields {
    int mode = 0;
    const Partition* partition = nullptr;
    int secondPlaneChannel = -1;  // the channel the second plane of weights drives
    Endpoints endpoints;
    uint8_t weights[2][16];  // per plane, as stored, before spreading over 0..64 (one plane: the first only)
    unsigned __int128 weightStream = 0;  // the same, every texel's fields in turn at full width
};

// The weights fill the rest of the block texel by texel (both planes' weights of a
// texel together), and an anchor texel's weights lack their top bit. Putting those bits
// back as zeros leaves fields of one width at fixed places, which a reader for each
// width takes apart without a loop-carried shift.
template <int Bits, int Planes>
[[gnu::always_inline]] inline unsigned __int128 readWeightsOf(unsigned __int128 stream, uint32_t anchors, uint8_t weights[2][16]) {
    for (uint32_t rest = anchors; rest != 0; rest &= rest - 1) {
        const int texel = __builtin_ctz(rest);
        for (int plane = 0; plane < Planes; ++plane) {
            const int missingBit = (texel * Planes + plane) * Bits + Bits - 1;
            const unsigned __int128 below = (static_cast<unsigned __int128>(1) << missingBit) - 1;
            stream = (stream & below) | ((stream & ~below) << 1);
        }
    }
    const uint64_t low = static_cast<uint64_t>(stream), high = static_cast<uint64_t>(stream >> 64);
    if constexpr (Bits * Planes == 4) {
        // A nibble per texel: the sixteen nibbles are spread to a byte each in a few
        // word steps, and a second plane's field is the nibble's upper half.
        uint64_t bytes[2];
        for (int half = 0; half < 2; ++half) {
            uint64_t x = (low >> (32 * half)) & 0xFFFFFFFFull;
            x = (x | x << 16) & 0x0000FFFF0000FFFFull;
            x = (x | x << 8) & 0x00FF00FF00FF00FFull;
            bytes[half] = (x | x << 4) & 0x0F0F0F0F0F0F0F0Full;
        }
        constexpr uint64_t kFieldMask = 0x0101010101010101ull * ((1u << Bits) - 1);
        for (int plane = 0; plane < Planes; ++plane) {
            for (int half = 0; half < 2; ++half) {
                const uint64_t fields = (bytes[half] >> (plane * Bits)) & kFieldMask;
                std::memcpy(&weights[plane][8 * half], &fields, 8);
            }
        }
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "texel i's byte is the word's i-th lowest");
        return stream & ((static_cast<unsigned __int128>(1) << 64) - 1);
    }
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
#pragma GCC unroll 2
        for (int plane = 0; plane < Planes; ++plane) {
            const int at = (i * Planes + plane) * Bits;
            const uint64_t field = at >= 64 ? high >> (at - 64) : at + Bits > 64 ? (low >> at) | (high << (64 - at)) : low >> at;
            weights[plane][i] = static_cast<uint8_t>(field & ((1u << Bits) - 1));
        }
    }
    constexpr int kUsedBits = 16 * Planes * Bits;
    return stream & ((static_cast<unsigned __int128>(1) << kUsedBits) - 1);
}

template <int Mode>
[[gnu::always_inline]] inline bool readFieldsOf(const uint8_t* block, Fields& fields) {
    constexpr ModeLayout layout = kModes[Mode];
    BlockBits bits(block);
    bits.skip(layout.codeLength + layout.hintBits);
    fields.mode = Mode;
    fields.partition = partitionOf(Mode, bits);
    if (fields.partition == nullptr) return false;
    if constexpr (layout.planes == 2)
        fields.secondPlaneChannel = Mode == kLuminanceDualPlaneMode ? 3 : static_cast<int>(bits.get(2));
    if (!readEndpointsOf<layout.endpointRange, layout.subsets * 2 * layout.components>(bits, fields.endpoints))
        return false;
    constexpr int bitsPerWeight = layout.weightBits < 1 ? 1 : layout.weightBits;
    constexpr int planes = layout.planes < 1 ? 1 : layout.planes;
    const uint32_t anchors = layout.subsets == 1 ? 1u : fields.partition->anchorMask;
    fields.weightStream = readWeightsOf<bitsPerWeight, planes>(bits.rest(), anchors, fields.weights);
    return true;
}

using FieldReader = bool (*)(const uint8_t*, Fields&);

template <size_t... Modes>
constexpr std::array<FieldReader, sizeof...(Modes)> fieldReaders(std::index_sequence<Modes...>) {
    return {&readFieldsOf<static_cast<int>(Modes)>...};
}

// Every mode but the solid one, which has no fields.
bool readFields(const uint8_t* block, int mode, Fields& fields) {
    static constexpr std::array<FieldReader, UastcBlock::kModeCount> kReaders =
        fieldReaders(std::make_index_sequence<UastcBlock::kModeCount>());
    return kReaders[static_cast<size_t>(mode)](block, fields);
}

}  // namespace

namespace {

// Each stored weight spread over 0..64, per weight width.
struct WeightTable {
    uint8_t spread[6][32] = {};
    WeightTable() {
        for (int bits = 1; bits <= 5; ++bits) {
            for (uint32_t w = 0; w < (1u << bits); ++w) spread[bits][w] = static_cast<uint8_t>(unquantiseWeight(w, bits));
        }
    }
};

// The pixels from the subsets' ends and the weights. Every colour a subset can take is
// worked out once per stored weight, so each pixel is one look-up of a whole colour
// (and with a second plane, a second look-up for its channel), without a branch.
template <int Mode>
[[gnu::always_inline]] inline void interpolate(const Fields& fields, const Rgba low[3], const Rgba high[3], BlockPixels& pixels) {
    static const WeightTable weightTable;
    constexpr ModeLayout layout = kModes[Mode];
    const uint8_t* spread = weightTable.spread[layout.weightBits];
    constexpr int levels = 1 << layout.weightBits;
    uint32_t palette[3][32];
    for (int subset = 0; subset < layout.subsets; ++subset) {
        uint8_t lows[4], highs[4];
        std::memcpy(lows, &low[subset], 4);
        std::memcpy(highs, &high[subset], 4);
        for (int w = 0; w < levels; ++w) {
            uint8_t colour[4];
            for (int c = 0; c < 4; ++c) colour[c] = static_cast<uint8_t>(astcInterpolate(lows[c], highs[c], spread[w]));
            std::memcpy(&palette[subset][w], colour, 4);
        }
    }
    static_assert(sizeof(Rgba) == 4, "a colour is four bytes, red first");
    const PartitionPattern& subsetOf = fields.partition->subsetOf;
    if constexpr (layout.planes == 1) {
        for (int i = 0; i < 16; ++i) std::memcpy(static_cast<void*>(&pixels[i]), &palette[subsetOf[i]][fields.weights[0][i]], 4);
    } else {
        uint8_t maskBytes[4] = {};
        maskBytes[fields.secondPlaneChannel] = 0xFF;
        uint32_t second = 0;
        std::memcpy(&second, maskBytes, 4);
        for (int i = 0; i < 16; ++i) {
            const uint32_t* colours = palette[subsetOf[i]];
            const uint32_t colour = (colours[fields.weights[0][i]] & ~second) | (colours[fields.weights[1][i]] & second);
            std::memcpy(static_cast<void*>(&pixels[i]), &colour, 4);
        }
    }
}

}  // namespace

int UastcBlock::subsets(const uint8_t* block, PartitionPattern& subsetOf) {
    subsetOf.fill(0);
    const int mode = modeOf(block);
    if (mode < 0) return 0;
    if (mode == kSolidMode) return 1;
    BlockBits bits(block);
    bits.skip(kModes[mode].codeLength + kModes[mode].hintBits);
    const Partition* partition = partitionOf(mode, bits);
    if (partition == nullptr) return 0;
    subsetOf = partition->subsetOf;
    return kModes[mode].subsets;
}

bool UastcBlock::unpack(const uint8_t* block, BlockPixels& pixels) {
    bool singleLine = false;
    Rgba ends[2];
    return unpack(block, pixels, singleLine, ends);
}

namespace {

// The pixels of a block of one mode other than the solid one.
template <int Mode>
bool unpackMode(const uint8_t* block, BlockPixels& pixels, bool& singleLine, Rgba ends[2]) {
    Fields fields;
    if (!readFieldsOf<Mode>(block, fields)) return false;
    constexpr ModeLayout layout = kModes[Mode];
    constexpr int valuesPerSubset = 2 * layout.components;
    Rgba low[3], high[3];
    for (int subset = 0; subset < layout.subsets && subset < 3; ++subset) {
        low[subset] = endpointColour(layout, fields.endpoints.values + subset * valuesPerSubset, 0);
        high[subset] = endpointColour(layout, fields.endpoints.values + subset * valuesPerSubset, 1);
    }
    singleLine = layout.subsets == 1 && layout.planes == 1;
    ends[0] = low[0], ends[1] = high[0];
    interpolate<Mode>(fields, low, high, pixels);
    return true;
}

bool unpackSolidMode(const uint8_t* block, BlockPixels& pixels, bool& singleLine, Rgba ends[2]) {
    BlockBits bits(block);
    bits.skip(kModes[kSolidMode].codeLength);
    unpackSolid(bits, pixels);
    singleLine = true;
    ends[0] = ends[1] = pixels[0];
    return true;
}

using ModeUnpacker = bool (*)(const uint8_t*, BlockPixels&, bool&, Rgba*);

template <size_t... Modes>
constexpr std::array<ModeUnpacker, sizeof...(Modes)> modeUnpackers(std::index_sequence<Modes...>) {
    return {(Modes == kSolidMode ? &unpackSolidMode : &unpackMode<static_cast<int>(Modes)>)...};
}

}  // namespace

bool UastcBlock::unpack(const uint8_t* block, BlockPixels& pixels, bool& singleLine, Rgba ends[2]) {
    static constexpr std::array<ModeUnpacker, kModeCount> kUnpackers =
        modeUnpackers(std::make_index_sequence<kModeCount>());
    const int mode = modeOf(block);
    if (mode < 0) return false;
    return kUnpackers[static_cast<size_t>(mode)](block, pixels, singleLine, ends);
}

namespace {

constexpr uint32_t kCemLuminanceAlpha = 4;
constexpr uint32_t kCemRgb = 8;
constexpr uint32_t kCemRgba = 12;

// ASTC's 11-bit block mode for a 4x4 weight grid with `weightBits` plain bits per
// weight: the range goes in bits 4, 0 and 1 with the high-precision flag in bit 9,
// the grid's height (4 = 2 + 2) in bits 5-6, the dual-plane flag in bit 10.
uint32_t astcBlockMode(int weightBits, bool dualPlane) {
    // {range, high precision} of 2, 4, 8, 16 and 32 weight levels.
    static constexpr uint32_t kRange[6][2] = {{0, 0}, {2, 0}, {4, 0}, {7, 0}, {4, 1}, {7, 1}};
    const uint32_t range = kRange[weightBits][0];
    const uint32_t highPrecision = kRange[weightBits][1];
    return ((range >> 1) & 3) | ((range & 1) << 4) | (2u << 5) | (highPrecision << 9) | (uint32_t{dualPlane} << 10);
}

// Writes the endpoint values as ASTC's integer sequence: each group's plain bits with
// the bits of its trit or quint block spread between them.
void writeAstcEndpoints(BlockBitWriter& writer, int range, const Endpoints& endpoints) {
    const IseRange r = iseRange(range);
    if (!r.trit && !r.quint) {
        for (int i = 0; i < endpoints.count; ++i) writer.put(endpoints.bits[i], r.bits);
        return;
    }
    const int groupSize = r.trit ? 5 : 3;
    static constexpr unsigned kTritSplit[5] = {2, 2, 1, 2, 1};
    static constexpr unsigned kQuintSplit[3] = {3, 2, 2};
    for (int first = 0; first < endpoints.count; first += groupSize) {
        uint32_t levels[5] = {};
        for (int i = 0; i < groupSize && first + i < endpoints.count; ++i) levels[i] = endpoints.extra[first + i];
        // Missing values of a short last group count as zero, which keeps the packed
        // bits past the group's end zero too (the smallest packing is chosen), so
        // stopping after the last value's share is exact.
        uint32_t packed = r.trit ? astcTritBlock(levels) : astcQuintBlock(levels);
        for (int i = 0; i < groupSize && first + i < endpoints.count; ++i) {
            const unsigned share = r.trit ? kTritSplit[i] : kQuintSplit[i];
            writer.put(endpoints.bits[first + i], r.bits);
            writer.put(packed & ((1u << share) - 1), share);
            packed >>= share;
        }
    }
}

void writeAstcSolid(const uint8_t* block, uint8_t* out) {
    BlockBits bits(block);
    bits.skip(kModes[kSolidMode].codeLength);
    BlockBitWriter writer(out);
    // A void-extent block: the LDR marker, then an extent of all ones (the block is
    // not part of a larger constant area), then the colour as 16-bit values.
    writer.put(0x1FC, 9);
    writer.put(0, 1);
    writer.put(0x3, 2);
    writer.put(0x1FFF, 13), writer.put(0x1FFF, 13), writer.put(0x1FFF, 13), writer.put(0x1FFF, 13);
    for (int channel = 0; channel < 4; ++channel) writer.put(bits.get(8) * 257, 16);
}

}  // namespace

namespace {

uint64_t reversed64(uint64_t v) {
    v = __builtin_bswap64(v);
    v = (v & 0xF0F0F0F0F0F0F0F0ull) >> 4 | (v & 0x0F0F0F0F0F0F0F0Full) << 4;
    v = (v & 0xCCCCCCCCCCCCCCCCull) >> 2 | (v & 0x3333333333333333ull) << 2;
    return (v & 0xAAAAAAAAAAAAAAAAull) >> 1 | (v & 0x5555555555555555ull) << 1;
}

unsigned __int128 reversed128(unsigned __int128 v) {
    return static_cast<unsigned __int128>(reversed64(static_cast<uint64_t>(v))) << 64 | reversed64(static_cast<uint64_t>(v >> 64));
}

}  // namespace

bool UastcBlock::writeBc7(const uint8_t* block, uint8_t* out) {
    const int mode = modeOf(block);
    if (mode < 0 || mode == kSolidMode) return false;
    const ModeLayout& layout = kModes[mode];
    if (layout.subsets != 1 || layout.planes != 2 || layout.weightBits > 2) return false;
    Fields fields;
    if (!readFields(block, mode, fields)) return false;
    // The ends of red, green, blue and alpha, low then high.
    int ends[4][2];
    const int* v = fields.endpoints.values;
    for (int end = 0; end < 2; ++end) {
        const Rgba colour = endpointColour(layout, v, end);
        for (int c = 0; c < 4; ++c) ends[c][end] = colour[c];
    }
    // Rotation k (1 to 3) swaps alpha with channel k - 1 after decoding, so the
    // channel with its own weights travels in the alpha line.
    const int rotated = fields.secondPlaneChannel;
    const uint32_t rotation = rotated == 3 ? 0 : static_cast<uint32_t>(rotated + 1);
    if (rotated != 3) std::swap(ends[rotated], ends[3]);
    // 1-bit weights are the ends themselves: index 0 or 3 of the four steps, which
    // are ASTC's 2-bit weights exactly.
    const auto index = [&](uint32_t weight) { return layout.weightBits == 1 ? weight * 3 : weight; };

    BlockBitWriter bits(out);
    bits.put(1u << 5, 6);
    bits.put(rotation, 2);
    for (int c = 0; c < 3; ++c) {
        for (int end = 0; end < 2; ++end) bits.put(static_cast<uint32_t>((ends[c][end] * 127 + 127) / 255), 7);
    }
    bits.put(static_cast<uint32_t>(ends[3][0]), 8);
    bits.put(static_cast<uint32_t>(ends[3][1]), 8);
    // UASTC stores the first texel's weights without their top bit, as BC7 does.
    for (int plane = 0; plane < 2; ++plane) {
        uint32_t indices = index(fields.weights[plane][0]) & 1;
        for (int i = 1; i < 16; ++i) indices |= index(fields.weights[plane][i]) << (2 * i - 1);
        bits.put(indices, 31);
    }
    return true;
}

bool UastcBlock::writeAstc(const uint8_t* block, uint8_t* out) {
    const int mode = modeOf(block);
    if (mode < 0) return false;
    if (mode == kSolidMode) {
        writeAstcSolid(block, out);
        return true;
    }
    Fields fields;
    if (!readFields(block, mode, fields)) return false;
    const ModeLayout& layout = kModes[mode];
    const bool dualPlane = layout.planes == 2;
    const int valuesPerSubset = 2 * layout.components;
    const uint32_t cem = layout.components == 2 ? kCemLuminanceAlpha : layout.components == 3 ? kCemRgb : kCemRgba;

    // ASTC decodes an RGB(A) pair whose second colour sums lower than the first with
    // blue contraction; UASTC never does, so such subsets swap their endpoints and
    // invert their weights, which draws the same colours.
    bool swapSubset[3] = {};
    if (cem != kCemLuminanceAlpha) {
        for (int subset = 0; subset < layout.subsets; ++subset) {
            const int* v = fields.endpoints.values + subset * valuesPerSubset;
            swapSubset[subset] = v[1] + v[3] + v[5] < v[0] + v[2] + v[4];
        }
    }
    Endpoints& astcEndpoints = fields.endpoints;
    for (int subset = 0; subset < layout.subsets; ++subset) {
        if (!swapSubset[subset]) continue;
        for (int i = subset * valuesPerSubset; i < (subset + 1) * valuesPerSubset; i += 2) {
            std::swap(astcEndpoints.bits[i], astcEndpoints.bits[i + 1]);
            std::swap(astcEndpoints.extra[i], astcEndpoints.extra[i + 1]);
        }
    }

    BlockBitWriter writer(out);
    writer.put(astcBlockMode(layout.weightBits, dualPlane), 11);
    writer.put(static_cast<uint32_t>(layout.subsets - 1), 2);
    if (layout.subsets == 1) {
        writer.put(cem, 4);
    } else {
        writer.put(fields.partition->seed, 10);
        writer.put(cem << 2, 6);  // every subset has the same endpoint mode
    }
    writeAstcEndpoints(writer, layout.endpointRange, astcEndpoints);

    // The weights run from the top bit of the block down: ASTC's stream is UASTC's with
    // the anchors' top bits back, inverted (every bit flipped) in swapped subsets, and
    // laid in bit-reversed.
    unsigned __int128 stream = fields.weightStream;
    if (swapSubset[0] || swapSubset[1] || swapSubset[2]) {
        const int texelBits = layout.planes * layout.weightBits;
        const unsigned __int128 texelMask = (static_cast<unsigned __int128>(1) << texelBits) - 1;
        for (int i = 0; i < 16; ++i) {
            if (swapSubset[fields.partition->subsetOf[i]]) stream ^= texelMask << (i * texelBits);
        }
    }
    unsigned __int128 written;
    std::memcpy(&written, out, 16);
    written |= reversed128(stream);
    std::memcpy(out, &written, 16);
    const unsigned position = 127 - 16 * layout.planes * layout.weightBits;
    if (dualPlane) {
        // The second plane's channel sits right below the weights.
        const uint32_t channel = static_cast<uint32_t>(fields.secondPlaneChannel);
        writer.setBit(position - 1, (channel >> 0) & 1);
        writer.setBit(position, (channel >> 1) & 1);
    }
    return true;
}

}  // namespace kite::basis
