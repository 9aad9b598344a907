/*
 * Turns the ETC1S or UASTC blocks of a .basis file into the GPU block format or plain pixels a
 * caller asks for. start() must succeed first: it parses the file and, for ETC1S, builds the
 * codebooks and tables that later calls share. transcodeImageLevel() then finds the slice, decodes
 * it if it is ETC1S, and wraps the blocks in one of two source classes with the same interface.
 * writeLevel() is a template over that source and picks the PVRTC, block or pixel writer. ETC1S
 * block references stay in member vectors between calls, which is how a video frame can build on
 * the one before.
 */
#include "transcoder/Transcoder.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <unordered_map>

#include "transcoder/AstcBlockEncoder.h"
#include "transcoder/Bc1BlockEncoder.h"
#include "transcoder/Bc7BlockEncoder.h"
#include "transcoder/BlockPixels.h"
#include "transcoder/EacBlockEncoder.h"
#include "transcoder/Etc1BlockEncoder.h"
#include "transcoder/Etc1sBlockTables.h"
#include "transcoder/PvrtcEncoder.h"
#include "transcoder/UastcBlock.h"

namespace kite::basis {

namespace {

// Points into the file's own bytes without copying, so the result is good only as long as they
// are.
const uint8_t* sectionBytes(const BasisFile& file, const FileSection& section) { return file.bytes() + section.offset; }

}  // namespace

// Parses into a temporary BasisFile, so no transcoder state is touched. The data CRC and the
// codebooks are left to start(), so a file that passes here can still be refused there.
bool Transcoder::validateHeader(const uint8_t* bytes, size_t length) {
    BasisFile file;
    return file.parse(bytes, length);
}

// Returns false so that callers can write `return fail(...)` or `work() || fail(...)`. Success
// does not clear the reason, so error() tells something only after a call that returned false.
bool Transcoder::fail(const char* reason) {
    error_ = reason;
    return false;
}

bool Transcoder::start(const uint8_t* bytes, size_t length) {
    // Both are reset before anything can fail: a failed start leaves transcodeImageLevel()
    // refusing work, and blocks decoded from an earlier file are not taken for a frame of this
    // one.
    started_ = false;
    decodedFrame_ = -1;
    if (!file_.parse(bytes, length)) return fail("not a .basis file, or its header or slice table is damaged");
    if (!file_.dataCrcMatches()) return fail("the data CRC does not match");
    // UASTC blocks carry all their own data, so only ETC1S files need the shared codebooks and
    // slice tables.
    if (file_.format() == TextureFormat::Etc1s) {
        const FileSection endpoints = file_.endpointCodebook();
        const FileSection selectors = file_.selectorCodebook();
        const FileSection tables = file_.tables();
        if (!codebook_.decodeEndpoints(sectionBytes(file_, endpoints), endpoints.length, file_.endpointCount()))
            return fail("the endpoint codebook is damaged");
        if (!codebook_.decodeSelectors(sectionBytes(file_, selectors), selectors.length, file_.selectorCount()))
            return fail("the selector codebook is damaged");
        if (!sliceDecoder_.readTables(sectionBytes(file_, tables), tables.length))
            return fail("the slice tables are damaged");
        // The tables are derived from the codebook, so this has to wait until both its endpoints
        // and its selectors are decoded.
        blockTables_.build(codebook_);
    }
    started_ = true;
    return true;
}

// Leaves `info` untouched when the level does not exist. Block counts and original sizes are both
// given because the blocks may reach past the picture's edge; hasAlpha is a property of the file,
// not of this level.
bool Transcoder::imageLevelInfo(uint32_t image, uint32_t level, ImageLevelInfo& info) const {
    const int index = file_.findSlice(image, level);
    if (index < 0) return false;
    const SliceDescription& slice = file_.slices()[static_cast<size_t>(index)];
    info.originalWidth = slice.originalWidth;
    info.originalHeight = slice.originalHeight;
    info.blocksX = slice.blocksX;
    info.blocksY = slice.blocksY;
    info.totalBlocks = slice.blocksX * slice.blocksY;
    info.hasAlpha = file_.hasAlphaSlices();
    return true;
}

// The index is used unchecked, so callers pass one that findSlice() returned, or the one after it
// for alpha. A null previousFrame means the slice has no earlier frame to repeat blocks from.
bool Transcoder::decodeSlice(int sliceIndex, std::vector<Etc1sBlockRef>& blocks,
                             const std::vector<Etc1sBlockRef>* previousFrame) {
    const SliceDescription& slice = file_.slices()[static_cast<size_t>(sliceIndex)];
    return sliceDecoder_.decode(sectionBytes(file_, slice.data), slice.data.length, slice.blocksX, slice.blocksY,
                                file_.endpointCount(), file_.selectorCount(), blocks, previousFrame);
}

// Fills colourBlocks_ (and alphaBlocks_) with the ETC1S blocks of a level; the
// returned reason is left in error().
bool Transcoder::decodeLevel(uint32_t image, uint32_t level) {
    if (file_.type() == TextureType::VideoFrames) return decodeVideoFrame(image, level);
    // colourBlocks_ is about to be overwritten, so no video frame may be considered held any
    // longer.
    decodedFrame_ = -1;
    // The index is not checked here because transcodeImageLevel() has already found this slice. A
    // colour slice is followed directly by its alpha slice, hence index + 1 below.
    const int index = file_.findSlice(image, level);
    if (!decodeSlice(index, colourBlocks_)) return fail("a colour slice is damaged");
    // An empty alphaBlocks_ is how Etc1sBlockSource knows there is no alpha, so blocks of an
    // earlier level must not linger.
    alphaBlocks_.clear();
    if (file_.hasAlphaSlices() && !decodeSlice(index + 1, alphaBlocks_)) return fail("an alpha slice is damaged");
    return true;
}

// A P-frame repeats blocks of the frame before it, so frames are decoded in order from
// the last I-frame, or from the frame decoded last when that one comes before.
bool Transcoder::decodeVideoFrame(uint32_t image, uint32_t level) {
    // The held blocks belong to one level only; asking for another level of the same frame decodes
    // again.
    const bool holdsLevel = decodedFrame_ >= 0 && decodedFrameLevel_ == level;
    if (holdsLevel && decodedFrame_ == image) return true;
    uint32_t first = image;
    // Walks back to the nearest I-frame at or before `image`. It stops with an error at frame 0,
    // or where the frame before lacks this level, since the chain of repeats would then have no
    // start.
    while (!file_.slices()[static_cast<size_t>(file_.findSlice(first, level))].isIFrame) {
        if (first == 0 || file_.findSlice(first - 1, level) < 0) return fail("a P-frame has no I-frame before it");
        --first;
    }
    // For example, with image 7 and its I-frame at 4, a held frame 5 means only 6 and 7 are
    // decoded. A held frame 3 or 9 is of no use, and decoding restarts at 4.
    if (holdsLevel && decodedFrame_ >= first && decodedFrame_ < image) {
        first = static_cast<uint32_t>(decodedFrame_) + 1;
    } else {
        decodedFrame_ = -1;
    }
    for (uint32_t frame = first; frame <= image; ++frame) {
        const int index = file_.findSlice(frame, level);
        const bool repeats = !file_.slices()[static_cast<size_t>(index)].isIFrame;
        if (repeats && decodedFrame_ < 0) return fail("a P-frame has no I-frame before it");
        // The frame just decoded becomes the previous one, and its old buffer is reused for the
        // new blocks. Colour and alpha are swapped together so that both always come from the same
        // frame.
        previousColour_.swap(colourBlocks_);
        previousAlpha_.swap(alphaBlocks_);
        // Cleared while the buffers are in flux: if either slice fails, the next call starts again
        // from an I-frame instead of building on half a frame.
        decodedFrame_ = -1;
        if (!decodeSlice(index, colourBlocks_, repeats ? &previousColour_ : nullptr))
            return fail("a colour slice is damaged");
        alphaBlocks_.clear();
        if (file_.hasAlphaSlices() && !decodeSlice(index + 1, alphaBlocks_, repeats ? &previousAlpha_ : nullptr))
            return fail("an alpha slice is damaged");
        decodedFrame_ = frame;
        decodedFrameLevel_ = level;
    }
    return true;
}

namespace {

constexpr size_t kUastcBlockBytes = 16;

// The pixels of one ETC1S block from the colour slice and, when there is one, the
// alpha slice (whose green channel carries the alpha values).
class Etc1sBlockSource {
public:
    // When alpha is drawn as colour, the alpha slice takes the place of the colour slice and
    // withAlpha_ is false, so alpha_ is not read. alpha_ may be initialised from colour_, which
    // requires colour_ to stay declared before it. The vectors are held by reference and must
    // outlive the source.
    Etc1sBlockSource(Etc1sBlockTables& tables, const std::vector<Etc1sBlockRef>& colour,
                     const std::vector<Etc1sBlockRef>& alpha, bool alphaAsColour)
        : tables_(tables), colour_(alphaAsColour ? alpha : colour), alpha_(alphaAsColour ? colour_ : alpha),
          withAlpha_(!alphaAsColour && !alpha.empty()) {}

    // The same few codebook entries recur all over a slice: blocks with equal keys
    // have equal pixels.
    static constexpr bool kHasKeys = true;
    // Packs the four indices into 16 bits each: colour endpoint 3 and selector 5 with alpha
    // endpoint 1 and selector 2 give 0x0002000100050003. Without alpha the upper half is the same
    // for all blocks, so colour alone decides.
    uint64_t key(size_t index) const {
        const Etc1sBlockRef& c = colour_[index];
        const Etc1sBlockRef a = withAlpha_ ? alpha_[index] : Etc1sBlockRef{};
        return uint64_t{c.endpoint} | uint64_t{c.selector} << 16 | uint64_t{a.endpoint} << 32 | uint64_t{a.selector} << 48;
    }

    // Cannot fail, but returns bool because the shared writers also serve UASTC blocks, whose
    // unpacking can.
    bool pixels(size_t index, BlockPixels& out) const {
        tables_.unpack(colour_[index], out);
        if (withAlpha_) tables_.unpackGreenIntoAlpha(alpha_[index], out);
        return true;
    }

    // The pixels without the alpha a target drops.
    void pixels(size_t index, bool keepAlpha, BlockPixels& out) const {
        tables_.unpack(colour_[index], out);
        if (withAlpha_ && keepAlpha) tables_.unpackGreenIntoAlpha(alpha_[index], out);
    }

    // RGB565 drops alpha, and each endpoint's colours are packed once per file.
    static constexpr bool kHasRgb565 = true;
    void pixelsRgb565(size_t index, uint16_t out[16]) const { tables_.unpackRgb565(colour_[index], out); }

    // Every channel of a palette rises with the selector, so a block's lowest and
    // highest value per channel are the colours of the lowest and highest selector it
    // uses. Alpha is left opaque where the target drops it.
    void ends(size_t index, bool keepAlpha, Rgba& low, Rgba& high) const {
        // A block that uses only selectors 1 and 2 gets palette[1] and palette[2], which is
        // tighter than the palette's full range and needs no texels unpacked.
        const Etc1sBlockRef& colour = colour_[index];
        const Rgba* palette = tables_.palette(colour.endpoint);
        low = palette[tables_.lowestSelector(colour.selector)];
        high = palette[tables_.highestSelector(colour.selector)];
        low.a = high.a = 255;
        if (!withAlpha_ || !keepAlpha) return;
        const Etc1sBlockRef& alpha = alpha_[index];
        const Rgba* alphas = tables_.palette(alpha.endpoint);
        low.a = alphas[tables_.lowestSelector(alpha.selector)].g;
        high.a = alphas[tables_.highestSelector(alpha.selector)].g;
    }

    // The end-point formats take their words from the codebook entries' tables; false
    // leaves the block to the pixel encoders.
    static bool writesDirectly(TranscoderTarget target) {
        // writeDirectly() handles any target without a case of its own as BC7, so a target may be
        // added here only together with a case there.
        return target == TranscoderTarget::Etc1Rgb || target == TranscoderTarget::Etc2Rgba ||
               target == TranscoderTarget::Bc1Rgb || target == TranscoderTarget::Bc3Rgba ||
               target == TranscoderTarget::Bc7Rgba || target == TranscoderTarget::Astc4x4Rgba;
    }
    // The result is false only when the ASTC tables cannot express a block with alpha;
    // writeBlocks() then encodes that block from its pixels.
    bool writeDirectly(size_t index, TranscoderTarget target, uint8_t* out) const {
        const Etc1sBlockRef* alpha = withAlpha_ ? &alpha_[index] : nullptr;
        switch (target) {
        case TranscoderTarget::Etc1Rgb: tables_.writeEtc1(colour_[index], out); return true;
        case TranscoderTarget::Etc2Rgba:
            // The 16-byte block is two halves of 8 bytes, alpha first and colour second; BC3 below
            // is laid out the same way.
            tables_.writeEacAlpha(alpha, out);
            tables_.writeEtc1(colour_[index], out + 8);
            return true;
        case TranscoderTarget::Bc1Rgb: tables_.writeBc1(colour_[index], out); return true;
        case TranscoderTarget::Bc3Rgba:
            tables_.writeBc3Alpha(alpha, out);
            tables_.writeBc1(colour_[index], out + 8);
            return true;
        case TranscoderTarget::Astc4x4Rgba:
            // Alpha cannot be lower than that of the lowest selector used, so 255 there means the
            // whole block is opaque and the simpler opaque form will do.
            if (alpha != nullptr && tables_.palette(alpha->endpoint)[tables_.lowestSelector(alpha->selector)].g != 255)
                return tables_.writeAstc(colour_[index], *alpha, out);
            tables_.writeOpaqueAstc(colour_[index], out);
            return true;
        default: {
            // The flag passed with the colour alone says whether the block is opaque; without an
            // alpha slice it always is.
            if (alpha == nullptr) {
                tables_.writeBc7(colour_[index], true, out);
                return true;
            }
            const Rgba* alphas = tables_.palette(alpha->endpoint);
            const uint8_t low = alphas[tables_.lowestSelector(alpha->selector)].g;
            const uint8_t high = alphas[tables_.highestSelector(alpha->selector)].g;
            // Equal ends mean every texel has the same alpha. If that is 0 or 255 the colour-only
            // form can hold it; a constant 128, say, still goes through the form with an alpha
            // entry.
            if (low == high && (low == 0 || low == 255)) {
                tables_.writeBc7(colour_[index], low == 255, out);
            } else {
                tables_.writeBc7(colour_[index], *alpha, out);
            }
            return true;
        }
        }
    }

    // ETC1S blocks are ETC1 blocks, so they are copied without loss (the pixels, when
    // the caller has them, are not needed).
    bool writeEtc1(size_t index, const BlockPixels*, uint8_t* out) const {
        tables_.writeEtc1(colour_[index], out);
        return true;
    }

    // Reached for blocks that writeDirectly() declined, so this one is encoded from its pixels.
    bool writeAstc(size_t index, uint8_t* out) const {
        BlockPixels block;
        pixels(index, block);
        AstcBlockEncoder::encode(block, out);
        return true;
    }

    // `decoded` serves only the alpha half; the colour half is taken from the codebook entry
    // without loss.
    bool writeEtc2(size_t index, const BlockPixels& decoded, uint8_t* out) const {
        EacBlockEncoder::encodeAlpha(decoded, out);
        return writeEtc1(index, &decoded, out + 8);
    }

    bool writeBc7(size_t index, uint8_t* out) const {
        BlockPixels block;
        pixels(index, block);
        Bc7BlockEncoder::encode(block, out);
        return true;
    }

private:
    Etc1sBlockTables& tables_;
    const std::vector<Etc1sBlockRef>& colour_;
    const std::vector<Etc1sBlockRef>& alpha_;
    bool withAlpha_;
};

// The hints fit the colours the encoder saw to within a few levels; a block they leave
// about 13 levels per channel off (noise, saturated colours ETC1 cannot follow) is
// searched as well, which few blocks of painted art need.
constexpr int kSearchAboveError = 16 * 3 * 13 * 13;

// The pixels of one UASTC block of a slice whose length was checked.
class UastcBlockSource {
public:
    // Keeps only the pointer, so the slice's bytes must stay in place. No length is known here, so
    // the caller has to check it and keep indices within the slice.
    UastcBlockSource(const uint8_t* blocks, bool alphaAsColour) : blocks_(blocks), alphaAsColour_(alphaAsColour) {}

    static constexpr bool kHasKeys = false;
    // writeBlocks() tests kHasKeys with an ordinary `if`, so key() and writeDirectly() must exist
    // for it to compile, although it returns before calling them for this source.
    uint64_t key(size_t) const { return 0; }
    static constexpr bool kHasRgb565 = false;
    void pixelsRgb565(size_t, uint16_t*) const {}
    static bool writesDirectly(TranscoderTarget) { return false; }
    bool writeDirectly(size_t, TranscoderTarget, uint8_t*) const { return false; }

    bool pixels(size_t index, BlockPixels& out) const {
        if (!UastcBlock::unpack(blocks_ + index * kUastcBlockBytes, out)) return false;
        // Copying alpha into all three colours gives a grey picture of it: alpha 90 becomes (90,
        // 90, 90), with the alpha itself kept at 90.
        if (alphaAsColour_) {
            for (Rgba& pixel : out) pixel.r = pixel.g = pixel.b = pixel.a;
        }
        return true;
    }

    // `decoded` is the block's pixels when the caller has them already.
    bool writeEtc1(size_t index, const BlockPixels* decoded, uint8_t* out) const {
        BlockPixels block;
        // Unpacks into the local block only when the caller has no pixels yet. `decoded` may then
        // point at that local, as it is not used after this function returns.
        if (decoded == nullptr) {
            if (!pixels(index, block)) return false;
            decoded = &block;
        }
        UastcBlock::EtcHints hints;
        // Without hints the private overload gets null and falls back to a full search.
        const bool hinted = UastcBlock::etcHints(blocks_ + index * kUastcBlockBytes, hints);
        writeEtc1(*decoded, hinted ? &hints : nullptr, out);
        return true;
    }

    bool writeEtc2(size_t index, const BlockPixels& decoded, uint8_t* out) const {
        UastcBlock::EtcHints hints;
        const bool hinted = UastcBlock::etcHints(blocks_ + index * kUastcBlockBytes, hints);
        // Hints that cover alpha name the EAC table and multiplier, so these need not be searched
        // for. The colour half below uses its hints whether or not the alpha half could.
        if (hinted && hints.hasAlpha) {
            EacBlockEncoder::encodeAlphaWithTable(decoded, hints.eacTable, hints.eacMultiplier, out);
        } else {
            EacBlockEncoder::encodeAlpha(decoded, out);
        }
        writeEtc1(decoded, hinted ? &hints : nullptr, out + 8);
        return true;
    }

    // UASTC blocks are ASTC blocks in another layout, so they are rewritten without loss.
    bool writeAstc(size_t index, uint8_t* out) const {
        // The block is rewritten as stored, so alphaAsColour_ has no effect here;
        // transcodeImageLevel() sets it only for targets that do not keep alpha.
        return UastcBlock::writeAstc(blocks_ + index * kUastcBlockBytes, out);
    }

    // Blocks with a second plane of weights map onto BC7 as they are, and a block on one
    // line keeps the line's ends, found without a search; otherwise the block's own
    // partition is a good guess at the BC7 shape to use.
    bool writeBc7(size_t index, uint8_t* out) const {
        // A direct rewrite would keep the original colours, so it is skipped when alpha is to be
        // drawn in their place. False here is no error: the block goes on to be encoded from its
        // pixels.
        if (!alphaAsColour_ && UastcBlock::writeBc7(blocks_ + index * kUastcBlockBytes, out)) return true;
        BlockPixels block;
        bool singleLine = false;
        Rgba ends[2];
        if (!UastcBlock::unpack(blocks_ + index * kUastcBlockBytes, block, singleLine, ends)) return false;
        // The line's ends must change along with the pixels, or encodeLine() would fit the block
        // to colours it no longer holds.
        if (alphaAsColour_) {
            for (Rgba& pixel : block) pixel.r = pixel.g = pixel.b = pixel.a;
            for (Rgba& end : ends) end.r = end.g = end.b = end.a;
        }
        if (singleLine) {
            Bc7BlockEncoder::encodeLine(block, ends[0], ends[1], out);
            return true;
        }
        PartitionPattern subsetOf;
        // The pattern tells which subset each texel belongs to. It comes from the stored block,
        // and is passed on also when the pixels were replaced by alpha.
        const int subsetCount = UastcBlock::subsets(blocks_ + index * kUastcBlockBytes, subsetOf);
        Bc7BlockEncoder::encode(block, &subsetOf, subsetCount, out);
        return true;
    }

private:
    // The encoder's hints fix the layout and tables of the colours it saw, which alpha
    // drawn as colour is not.
    void writeEtc1(const BlockPixels& decoded, const UastcBlock::EtcHints* hints, uint8_t* out) const {
        if (alphaAsColour_ || hints == nullptr) {
            Etc1BlockEncoder::encode(decoded, out);
            return;
        }
        // The limit is a sum of squared differences over 16 texels and 3 channels: 16 * 3 * 13 *
        // 13 = 8112. At or below it the hinted block stands and the costly search is skipped.
        const int error = Etc1BlockEncoder::encodeWithLayout(decoded, hints->flip, hints->differential, hints->tables, out);
        if (error <= kSearchAboveError) return;
        uint8_t searched[8];
        // The hinted result is already in `out` and is replaced only if the search did strictly
        // better, so searching never makes a block worse.
        if (Etc1BlockEncoder::encode(decoded, searched) < error) std::memcpy(out, searched, sizeof searched);
    }

    const uint8_t* blocks_;
    bool alphaAsColour_;
};

template <typename Source>
bool writeBlock(const Source& source, size_t index, TranscoderTarget target, uint8_t* out) {
    // These three targets are dispatched before any unpacking, because the source may be able to
    // write them without pixels. The targets further down need pixels in any case, so they are
    // unpacked once here.
    if (target == TranscoderTarget::Etc1Rgb) return source.writeEtc1(index, nullptr, out);
    if (target == TranscoderTarget::Astc4x4Rgba) return source.writeAstc(index, out);
    if (target == TranscoderTarget::Bc7Rgba) return source.writeBc7(index, out);
    BlockPixels pixels;
    if (!source.pixels(index, pixels)) return false;
    switch (target) {
    case TranscoderTarget::Etc2Rgba:
        return source.writeEtc2(index, pixels, out);
    case TranscoderTarget::Bc1Rgb: Bc1BlockEncoder::encodeColour(pixels, out); return true;
    case TranscoderTarget::Bc3Rgba:
        Bc1BlockEncoder::encodeAlpha(pixels, out);
        Bc1BlockEncoder::encodeColour(pixels, out + 8);
        return true;
    default: return false;
    }
}

// BC1 colour for a run of blocks, their lines fitted a few at a time; a block that
// fails to unpack sends its group down the one-block path, which stops at that block.
template <typename Source>
bool writeBc1Blocks(const Source& source, size_t blockCount, TranscoderTarget target, uint8_t* output) {
    // Were the group 4 blocks, 10 blocks would make two groups, with blocks 8 and 9 left to the
    // loop at the end.
    constexpr int kGroup = Bc1BlockEncoder::kBlocksAtOnce;
    const uint32_t blockBytes = traitsOf(target).bytesPerUnit;
    const bool withAlpha = target == TranscoderTarget::Bc3Rgba;
    size_t first = 0;
    for (; first + kGroup <= blockCount; first += kGroup) {
        BlockPixels group[kGroup];
        bool unpacked = true;
        for (int b = 0; b < kGroup && unpacked; ++b) unpacked = source.pixels(first + b, group[b]);
        // Leaves `first` at the start of the failing group, of which nothing has been written yet.
        // The loop below then writes the good blocks before the bad one and returns false at it.
        if (!unpacked) break;
        const BlockPixels* pixels[kGroup];
        uint8_t* colourOut[kGroup];
        for (int b = 0; b < kGroup; ++b) {
            uint8_t* out = output + (first + b) * blockBytes;
            // BC3 keeps alpha in its first 8 bytes, so colour moves to the second 8; for BC1 the
            // colour block is the whole output.
            if (withAlpha) Bc1BlockEncoder::encodeAlpha(group[b], out);
            pixels[b] = &group[b];
            colourOut[b] = withAlpha ? out + 8 : out;
        }
        Bc1BlockEncoder::encodeColours(pixels, colourOut);
    }
    for (size_t i = first; i < blockCount; ++i) {
        if (!writeBlock(source, i, target, output + i * blockBytes)) return false;
    }
    return true;
}

// Writes the blocks tightly packed in raster order. On false, the blocks before the failing one
// have already been written.
template <typename Source>
bool writeBlocks(const Source& source, size_t blockCount, TranscoderTarget target, uint8_t* output) {
    const uint32_t blockBytes = traitsOf(target).bytesPerUnit;
    const bool direct = Source::writesDirectly(target);
    if (!Source::kHasKeys) {
        if (target == TranscoderTarget::Bc1Rgb || target == TranscoderTarget::Bc3Rgba)
            return writeBc1Blocks(source, blockCount, target, output);
        for (size_t i = 0; i < blockCount; ++i) {
            if (!writeBlock(source, i, target, output + i * blockBytes)) return false;
        }
        return true;
    }
    // Each distinct block the tables cannot write is encoded once and copied wherever
    // it recurs.
    std::unordered_map<uint64_t, size_t> firstBlockWithKey;
    // The cap bounds the memory set aside at once for a large level; the map still grows past it
    // if there are more distinct blocks. Direct targets seldom or never need the map, so nothing
    // is reserved for them.
    if (!direct) firstBlockWithKey.reserve(std::min<size_t>(blockCount, 4096));
    for (size_t i = 0; i < blockCount; ++i) {
        if (direct && source.writeDirectly(i, target, output + i * blockBytes)) continue;
        // Maps a key to the first block that had it. With keys A, B, A, C, A, blocks 0, 1 and 3
        // are encoded, and 2 and 4 are copied from block 0. A failed encode ends the loop, so an
        // index in the map always leads to finished output.
        const auto [first, isNew] = firstBlockWithKey.emplace(source.key(i), i);
        if (!isNew) {
            // Reads back from the output buffer, which therefore has to be readable as well as
            // writable.
            std::memcpy(output + i * blockBytes, output + first->second * blockBytes, blockBytes);
        } else if (!writeBlock(source, i, target, output + i * blockBytes)) {
            return false;
        }
    }
    return true;
}

// Each channel's share of an RGB565 value, as packRgb565 rounds it.
struct Rgb565Table {
    // Because each channel is rounded on its own and has its own bits, OR-ing one entry from each
    // table gives the same value as packing the three channels together.
    uint16_t red[256], green[256], blue[256];
};

// Built on first use; the language makes the initialisation of a local static happen once even if
// several threads arrive together.
const Rgb565Table& rgb565Table() {
    static const Rgb565Table table = [] {
        Rgb565Table t{};
        for (int v = 0; v < 256; ++v) {
            t.red[v] = packRgb565(v, 0, 0), t.green[v] = packRgb565(0, v, 0), t.blue[v] = packRgb565(0, 0, v);
        }
        return t;
    }();
    return table;
}

// rowPitch counts pixels, not bytes, and must be at least the picture's width. Only texels inside
// the original size are written, so padding at the end of a row is left as it was.
template <typename Source>
bool writePixels(const SliceDescription& slice, const Source& source, TranscoderTarget target, uint8_t* output,
                 uint32_t rowPitch) {
    const uint32_t pixelBytes = traitsOf(target).bytesPerUnit;
    BlockPixels pixels;
    for (uint32_t by = 0; by < slice.blocksY; ++by) {
        for (uint32_t bx = 0; bx < slice.blocksX; ++bx) {
            // False for blocks that stick out over the right or bottom edge. In a picture 10 wide,
            // block column 2 would end at 12, so it takes the clipped path below and only its
            // first two columns are written.
            const bool whole = bx * 4 + 4 <= slice.originalWidth && by * 4 + 4 <= slice.originalHeight;
            if constexpr (Source::kHasRgb565) {
                if (whole && target == TranscoderTarget::Rgb565) {
                    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "RGB565 values are stored low byte first");
                    uint16_t packed[16];
                    source.pixelsRgb565(size_t{by} * slice.blocksX + bx, packed);
                    // The offset is pixels times 2 bytes: by = 1, y = 2, bx = 1 with a pitch of 10
                    // gives (6 * 10 + 4) * 2 = 128. Widening `by` first keeps the product from
                    // overflowing 32 bits on large pictures.
                    for (uint32_t y = 0; y < 4; ++y)
                        std::memcpy(output + ((size_t{by} * 4 + y) * rowPitch + bx * 4) * 2, &packed[y * 4], 8);
                    continue;
                }
            }
            if (!source.pixels(size_t{by} * slice.blocksX + bx, pixels)) return false;
            if (whole && target == TranscoderTarget::Rgba32) {
                static_assert(sizeof(Rgba) == 4, "pixels are stored as they are written");
                for (uint32_t y = 0; y < 4; ++y)
                    std::memcpy(output + ((size_t{by} * 4 + y) * rowPitch + bx * 4) * 4, &pixels[y * 4], 16);
                continue;
            }
            // Whole RGBA blocks are done by now, so this is RGB565 from a source without packed
            // palettes. The bytes are split by hand, low byte first.
            if (whole) {
                const Rgb565Table& table = rgb565Table();
                for (uint32_t y = 0; y < 4; ++y) {
                    uint8_t row[8];
                    for (uint32_t x = 0; x < 4; ++x) {
                        const Rgba& pixel = pixels[y * 4 + x];
                        const uint16_t packed =
                            static_cast<uint16_t>(table.red[pixel.r] | table.green[pixel.g] | table.blue[pixel.b]);
                        row[2 * x] = static_cast<uint8_t>(packed), row[2 * x + 1] = static_cast<uint8_t>(packed >> 8);
                    }
                    std::memcpy(output + ((size_t{by} * 4 + y) * rowPitch + bx * 4) * 2, row, 8);
                }
                continue;
            }
            // Both loops stop at the block's end or the picture's edge, whichever comes first, so
            // nothing is written past the last row or column.
            for (uint32_t y = 0; y < 4 && by * 4 + y < slice.originalHeight; ++y) {
                for (uint32_t x = 0; x < 4 && bx * 4 + x < slice.originalWidth; ++x) {
                    const Rgba& pixel = pixels[y * 4 + x];
                    uint8_t* out = output + ((size_t{by} * 4 + y) * rowPitch + bx * 4 + x) * pixelBytes;
                    if (target == TranscoderTarget::Rgba32) {
                        out[0] = pixel.r, out[1] = pixel.g, out[2] = pixel.b, out[3] = pixel.a;
                    } else {
                        const uint16_t packed = packRgb565(pixel.r, pixel.g, pixel.b);
                        out[0] = static_cast<uint8_t>(packed), out[1] = static_cast<uint8_t>(packed >> 8);
                    }
                }
            }
        }
    }
    return true;
}

}  // namespace

// A rowPitch or rows of 0 means the picture's own size; both matter only for uncompressed targets.
// On false, error() holds the reason and the output may be partly written.
bool Transcoder::transcodeImageLevel(uint32_t image, uint32_t level, TranscoderTarget target, uint8_t* output,
                                     size_t outputSize, uint32_t flags, uint32_t rowPitch, uint32_t rows) {
    if (!started_) return fail("the transcoder was not started on a valid file");
    if (output == nullptr) return fail("no output buffer");
    const int index = file_.findSlice(image, level);
    if (index < 0) return fail("the file has no such image level");

    const SliceDescription& slice = file_.slices()[static_cast<size_t>(index)];
    // Alpha replaces the colour only if the file has it, the target would drop it, and the caller
    // asked for it by flag.
    const bool alphaAsColour = file_.hasAlphaSlices() && !traitsOf(target).keepsAlpha &&
                               (flags & kTranscodeAlphaToOpaqueFormats) != 0;
    if (file_.format() == TextureFormat::Uastc4x4) {
        // UastcBlockSource reads without bounds checks and relies on this test. A level of 16 x 16
        // blocks needs 4096 bytes; the product is formed in 64 bits so that it cannot wrap round
        // to a small number.
        if (slice.data.length < uint64_t{slice.blocksX} * slice.blocksY * kUastcBlockBytes)
            return fail("a UASTC slice is shorter than its blocks");
        const UastcBlockSource source(sectionBytes(file_, slice.data), alphaAsColour);
        return writeLevel(slice, source, target, output, outputSize, rowPitch, rows);
    }
    // Must come before the source is made, as the source looks at whether alphaBlocks_ is empty
    // when it is constructed.
    if (!decodeLevel(image, level)) return false;
    const Etc1sBlockSource source(blockTables_, colourBlocks_, alphaBlocks_, alphaAsColour);
    return writeLevel(slice, source, target, output, outputSize, rowPitch, rows);
}

namespace {

// Rounds up to whole 4-texel blocks and then to the minimum of 8: 3 gives 8, 13 gives 16, and 130
// gives 132, which is later refused as no power of two.
uint32_t pvrtcSide(uint32_t side) { return std::max<uint32_t>(8, (side + 3) & ~3u); }

// Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, but 12 & 11 is 8.
// Zero is excluded by hand, as it would pass that test.
bool isPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Blocks whose colour ranges are known need no fitting on a large level. A small one
// wraps round far more of its texels between opposite edges that may differ, and its
// refit costs little, so it keeps the refitting encoder.
constexpr size_t kOnePassPvrtcTexels = 128 * 128;

// A block's pixels and its lowest and highest value per channel, low end first.
template <typename Source>
bool pixelsAndEnds(const Source& source, size_t block, bool, BlockPixels& pixels, Rgba& low, Rgba& high) {
    if (!source.pixels(block, pixels)) return false;
    // Channels are ranged separately, so the ends need not be colours of the block: texels (10,
    // 200, 0) and (30, 50, 0) give (10, 50, 0) and (30, 200, 0).
    low = pixels[0], high = pixels[0];
    for (const Rgba& p : pixels) {
        low.r = std::min(low.r, p.r), low.g = std::min(low.g, p.g), low.b = std::min(low.b, p.b);
        low.a = std::min(low.a, p.a);
        high.r = std::max(high.r, p.r), high.g = std::max(high.g, p.g), high.b = std::max(high.b, p.b);
        high.a = std::max(high.a, p.a);
    }
    return true;
}

// Overload resolution prefers this non-template form for ETC1S, where the ends come from the
// palette instead of a scan over the texels.
bool pixelsAndEnds(const Etc1sBlockSource& source, size_t block, bool withAlpha, BlockPixels& pixels, Rgba& low,
                   Rgba& high) {
    source.pixels(block, withAlpha, pixels);
    source.ends(block, withAlpha, low, high);
    return true;
}

// A whole ETC1S level needs no picture held for the one-pass encoder: the colour
// ranges come from the palettes, and the texels are unpacked a row of blocks at a time
// as the encoder reaches them.
bool encodeEtc1sInOnePass(const SliceDescription& slice, const Etc1sBlockSource& source, bool withAlpha,
                          uint8_t* output, size_t outputSize) {
    // The caller has made sure that the blocks cover the picture exactly, so no edge needs filling
    // and the width follows from the block count.
    const uint32_t width = slice.blocksX * 4;
    std::vector<uint8_t> ends(size_t{slice.blocksX} * slice.blocksY * 8);
    for (size_t block = 0; block * 8 < ends.size(); ++block) {
        Rgba low, high;
        source.ends(block, withAlpha, low, high);
        // Each block takes 8 bytes, low colour then high, which is the order encodeWithEnds()
        // expects.
        std::memcpy(&ends[block * 8], &low, 4);
        std::memcpy(&ends[block * 8 + 4], &high, 4);
    }
    std::vector<uint8_t> rows(size_t{width} * 16);
    BlockPixels pixels;
    auto row = [&](uint32_t y) -> const uint8_t* {
        // Unpacks a row of blocks only when its first texel row is asked for, which works because
        // rows are requested in order from 0. With a width of 128, y = 4 fills the 2048-byte
        // buffer and y = 6 returns offset 2 * 512 = 1024. The next refill overwrites these rows,
        // as the encoder's contract allows.
        if ((y & 3) == 0) {
            for (uint32_t bx = 0; bx < slice.blocksX; ++bx) {
                source.pixels(size_t{y / 4} * slice.blocksX + bx, withAlpha, pixels);
                for (uint32_t line = 0; line < 4; ++line)
                    std::memcpy(&rows[(size_t{line} * width + bx * 4) * 4], &pixels[line * 4], 16);
            }
        }
        return &rows[size_t{y & 3} * width * 4];
    };
    return PvrtcEncoder::encodeWithEnds(row, ends.data(), width, slice.blocksY * 4, withAlpha, output, outputSize);
}

}  // namespace

// Applies the same padding as writePvrtc(), at half a byte per texel: a 1 x 1 level is padded to 8
// x 8 and takes 32 bytes. It gives a size even for sides that writePvrtc() will refuse.
size_t Transcoder::pvrtcSize(uint32_t width, uint32_t height) {
    return size_t{pvrtcSide(width)} * pvrtcSide(height) / 2 / 8 * 8;
}

// A PVRTC texel depends on four neighbouring blocks, so the whole level is unpacked
// first (out to the format's 8 x 8 minimum, repeating the last row and column) and
// encoded at once: large levels in one pass from their blocks' colour ranges.
template <typename Source>
bool Transcoder::writePvrtc(const SliceDescription& slice, const Source& source, TranscoderTarget target,
                            uint8_t* output, size_t outputSize) {
    const uint32_t width = pvrtcSide(slice.originalWidth);
    const uint32_t height = pvrtcSide(slice.originalHeight);
    // The test is on the padded sides, so a width of 127 passes as 128 while 130 becomes 132 and
    // fails.
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) return fail("PVRTC1 needs sides that are powers of two");
    if (outputSize < PvrtcEncoder::encodedSize(width, height)) return fail("the output buffer is too small");
    const bool withAlpha = target == TranscoderTarget::Pvrtc1Rgba;
    // `ends` has one entry per block of the slice, so the one-pass encoder fits only when those
    // blocks cover the padded picture exactly. It also needs 16384 texels: 128 x 128 or 256 x 64
    // qualify, 128 x 64 does not.
    const bool onePass = slice.blocksX * 4 == width && slice.blocksY * 4 == height &&
                         size_t{width} * height >= kOnePassPvrtcTexels;
    // Has to be decided at compile time, since encodeEtc1sInOnePass() accepts only the ETC1S
    // source and the call would not compile for UASTC.
    if constexpr (std::is_same_v<Source, Etc1sBlockSource>) {
        if (onePass) {
            return encodeEtc1sInOnePass(slice, source, withAlpha, output, outputSize) ||
                   fail("the PVRTC encoder refused the level");
        }
    }
    std::vector<uint8_t> rgba(size_t{width} * height * 4);
    // Each block's lowest and highest value per channel, low end first.
    std::vector<uint8_t> ends(size_t{slice.blocksX} * slice.blocksY * 8);
    BlockPixels pixels;
    for (uint32_t by = 0; by < slice.blocksY; ++by) {
        for (uint32_t bx = 0; bx < slice.blocksX; ++bx) {
            const size_t block = size_t{by} * slice.blocksX + bx;
            Rgba low, high;
            if (!pixelsAndEnds(source, block, withAlpha, pixels, low, high)) return fail("a UASTC block is damaged");
            for (uint32_t row = 0; row < 4; ++row) {
                std::memcpy(rgba.data() + ((size_t{by} * 4 + row) * width + bx * 4) * 4, &pixels[row * 4], 16);
            }
            std::memcpy(&ends[block * 8], &low, 4);
            std::memcpy(&ends[block * 8 + 4], &high, 4);
        }
    }
    const uint32_t filledWidth = slice.blocksX * 4, filledHeight = slice.blocksY * 4;
    for (uint32_t y = 0; y < height; ++y) {
        // Rows that hold blocks are filled from the right end of those blocks, rows below them
        // from 0. For a single 4 x 4 block in an 8 x 8 picture, (5, 2) copies (3, 2) and (1, 6)
        // copies (1, 3). Sources always lie in the unpacked area, which this loop does not write,
        // so the order of filling does not matter.
        for (uint32_t x = y < filledHeight ? filledWidth : 0; x < width; ++x) {
            const uint32_t fromX = std::min(x, filledWidth - 1), fromY = std::min(y, filledHeight - 1);
            std::memcpy(&rgba[(size_t{y} * width + x) * 4], &rgba[(size_t{fromY} * width + fromX) * 4], 4);
        }
    }
    // Only UASTC levels get here with onePass set, as ETC1S ones returned above.
    if (onePass) {
        if (!PvrtcEncoder::encodeWithEnds(rgba.data(), ends.data(), width, height, withAlpha, output, outputSize))
            return fail("the PVRTC encoder refused the level");
        return true;
    }
    if (!PvrtcEncoder::encode(rgba.data(), width, height, withAlpha, output, outputSize))
        return fail("the PVRTC encoder refused the level");
    return true;
}

template <typename Source>
bool Transcoder::writeLevel(const SliceDescription& slice, const Source& source, TranscoderTarget target,
                            uint8_t* output, size_t outputSize, uint32_t rowPitch, uint32_t rows) {
    // PVRTC is taken out before the general block path because its blocks cannot be written
    // independently of each other; writePvrtc() makes its own size checks.
    if (target == TranscoderTarget::Pvrtc1Rgb || target == TranscoderTarget::Pvrtc1Rgba)
        return writePvrtc(slice, source, target, output, outputSize);
    if (traitsOf(target).compressed) {
        const size_t blockCount = size_t{slice.blocksX} * slice.blocksY;
        // The block writers do not check the output size themselves, so this test has to come
        // first. A 10 x 10 picture has 3 x 3 blocks and needs 144 bytes at 16 bytes per block.
        if (outputSize < blockCount * traitsOf(target).bytesPerUnit) return fail("the output buffer is too small");
        return writeBlocks(source, blockCount, target, output) || fail("a UASTC block is damaged");
    }
    if (rowPitch == 0) rowPitch = slice.originalWidth;
    if (rows == 0) rows = slice.originalHeight;
    // Tested after the zeros are replaced, so only a pitch or row count that was given and is too
    // small is refused.
    if (rowPitch < slice.originalWidth || rows < slice.originalHeight) return fail("the output rows are too small");
    // The whole pitch counts for each row, including the last: a pitch of 16 over 10 rows of RGBA
    // needs 640 bytes even if the picture is narrower. 64-bit arithmetic keeps large values from
    // wrapping.
    if (outputSize < uint64_t{rowPitch} * rows * traitsOf(target).bytesPerUnit)
        return fail("the output buffer is too small");
    return writePixels(slice, source, target, output, rowPitch) || fail("a UASTC block is damaged");
}

}  // namespace kite::basis
