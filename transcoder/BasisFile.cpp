/*
 * Reads the header and slice table of a Basis file from memory and answers lookups by image and
 * level. parse runs parseHeader, then parseSlices, then slicePairsMatch, and the first failed
 * check rejects the file. The bytes are not copied, so the caller's buffer must outlive the
 * object's use of it. The other methods rely on a parse that returned true. The checksum over the
 * data is not part of parsing; dataCrcMatches computes it on request.
 */
#include "transcoder/BasisFile.h"

#include "transcoder/Crc16.h"

namespace kite::basis {

namespace {

constexpr uint16_t kSignature = 0x4273;  // "sB" little-endian
constexpr uint16_t kFirstVersion = 0x10;
constexpr uint16_t kLastVersion = 0x13;
constexpr size_t kSliceDescriptionSize = 23;
constexpr uint16_t kFlagHasAlphaSlices = 4;
constexpr uint8_t kSliceFlagHasAlpha = 1;
constexpr uint8_t kSliceFlagIsIFrame = 2;

// Works byte by byte, so the format's unaligned and 3-byte fields need no special care. byteCount
// may be at most 4.
uint32_t readLittleEndian(const uint8_t* p, int byteCount) {
    uint32_t value = 0;
    for (int i = byteCount - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

}  // namespace

bool BasisFile::parse(const uint8_t* bytes, size_t length) {
    // Set before any check because sectionFits reads them. After a failure the fields may be
    // partly filled, and slices_ may hold the entries before the bad one.
    bytes_ = bytes;
    length_ = length;
    slices_.clear();
    return bytes != nullptr && length >= kHeaderSize && parseHeader();
}

bool BasisFile::parseHeader() {
    const uint8_t* h = bytes_;
    const uint16_t version = static_cast<uint16_t>(readLittleEndian(h + 2, 2));
    if (readLittleEndian(h, 2) != kSignature || version < kFirstVersion || version > kLastVersion) return false;
    if (readLittleEndian(h + 4, 2) != kHeaderSize) return false;
    // The checksum covers the header from byte 8 on, leaving out the fields before it and the
    // checksum itself.
    if (readLittleEndian(h + 6, 2) != crc16(h + 8, kHeaderSize - 8)) return false;
    // The data must fill the rest exactly, so trailing bytes are rejected too. parse has already
    // made sure that the subtraction can't wrap.
    if (readLittleEndian(h + 8, 4) != length_ - kHeaderSize) return false;
    dataCrc_ = static_cast<uint16_t>(readLittleEndian(h + 12, 2));

    const uint32_t sliceCount = readLittleEndian(h + 14, 3);
    imageCount_ = readLittleEndian(h + 17, 3);
    const uint8_t format = h[20];
    const uint8_t type = h[23];
    // Checked before the casts, with Uastc4x4 and Volume as upper bounds; an enumerator added
    // after either needs a change here.
    if (format > static_cast<uint8_t>(TextureFormat::Uastc4x4) || type > static_cast<uint8_t>(TextureType::Volume))
        return false;
    format_ = static_cast<TextureFormat>(format);
    type_ = static_cast<TextureType>(type);
    hasAlphaSlices_ = (readLittleEndian(h + 21, 2) & kFlagHasAlphaSlices) != 0;

    endpointCount_ = readLittleEndian(h + 39, 2);
    endpointCodebook_ = {readLittleEndian(h + 41, 4), readLittleEndian(h + 45, 3)};
    selectorCount_ = readLittleEndian(h + 48, 2);
    selectorCodebook_ = {readLittleEndian(h + 50, 4), readLittleEndian(h + 54, 3)};
    tables_ = {readLittleEndian(h + 57, 4), readLittleEndian(h + 61, 4)};
    // For other formats these sections are stored without being checked.
    if (format_ == TextureFormat::Etc1s) {
        if (endpointCount_ == 0 || selectorCount_ == 0) return false;
        if (!sectionFits(endpointCodebook_) || !sectionFits(selectorCodebook_) || !sectionFits(tables_)) return false;
    }
    // Comes last, as it needs the image count, format and alpha flag set above.
    return parseSlices(sliceCount, readLittleEndian(h + 65, 4));
}

bool BasisFile::parseSlices(uint32_t sliceCount, uint32_t sliceTableOffset) {
    if (sliceCount == 0 || imageCount_ == 0 || imageCount_ > sliceCount) return false;
    // Must precede the reserve, so that a large count can't ask for more memory than the file's
    // size justifies. A 24-bit count times 23 still fits in 32 bits, so the cast loses nothing.
    if (!sectionFits({sliceTableOffset, static_cast<uint32_t>(uint64_t{sliceCount} * kSliceDescriptionSize)}) ||
        uint64_t{sliceCount} * kSliceDescriptionSize > length_)
        return false;
    slices_.reserve(sliceCount);
    for (uint32_t i = 0; i < sliceCount; ++i) {
        const uint8_t* d = bytes_ + sliceTableOffset + i * kSliceDescriptionSize;
        SliceDescription slice;
        slice.imageIndex = readLittleEndian(d, 3);
        slice.levelIndex = d[3];
        // ETC1S keeps alpha in slices of its own; a UASTC slice flagged with alpha
        // carries it inside its blocks.
        slice.isAlpha = format_ == TextureFormat::Etc1s && (d[4] & kSliceFlagHasAlpha) != 0;
        slice.isIFrame = (d[4] & kSliceFlagIsIFrame) != 0;
        slice.originalWidth = readLittleEndian(d + 5, 2);
        slice.originalHeight = readLittleEndian(d + 7, 2);
        slice.blocksX = readLittleEndian(d + 9, 2);
        slice.blocksY = readLittleEndian(d + 11, 2);
        slice.data = {readLittleEndian(d + 13, 4), readLittleEndian(d + 17, 4)};
        slice.dataCrc = static_cast<uint16_t>(readLittleEndian(d + 21, 2));
        const bool sizeIsSane = slice.originalWidth > 0 && slice.originalHeight > 0 &&
                                slice.originalWidth <= static_cast<uint32_t>(kMaxSide) &&
                                slice.originalHeight <= static_cast<uint32_t>(kMaxSide);
        // Block counts must be the pixel size rounded up to whole blocks: a width of 5 needs (5 +
        // 3) / 4 = 2.
        if (!sizeIsSane || slice.blocksX != (slice.originalWidth + 3) / 4 || slice.blocksY != (slice.originalHeight + 3) / 4)
            return false;
        if (slice.imageIndex >= imageCount_ || slice.data.length == 0 || !sectionFits(slice.data)) return false;
        slices_.push_back(slice);
    }
    return slicePairsMatch();
}

// ETC1S files with alpha hold the colour slice of each level at an even index and its
// alpha slice right after it, both of the same size.
bool BasisFile::slicePairsMatch() const {
    if (format_ != TextureFormat::Etc1s) return true;
    for (size_t i = 0; i < slices_.size(); ++i) {
        // With alpha, slices 0 and 2 are colour and 1 and 3 alpha; without it, one alpha slice
        // fails the file. Alpha is expected only at odd indices, so i - 1 below is valid.
        const bool shouldBeAlpha = hasAlphaSlices_ && (i & 1) != 0;
        if (slices_[i].isAlpha != shouldBeAlpha) return false;
        if (shouldBeAlpha) {
            const SliceDescription& colour = slices_[i - 1];
            const SliceDescription& alpha = slices_[i];
            if (alpha.imageIndex != colour.imageIndex || alpha.levelIndex != colour.levelIndex ||
                alpha.originalWidth != colour.originalWidth || alpha.originalHeight != colour.originalHeight)
                return false;
        }
    }
    // An odd count would leave the last colour slice without its alpha.
    return !hasAlphaSlices_ || (slices_.size() & 1) == 0;
}

bool BasisFile::sectionFits(const FileSection& section) const {
    // Added in 64 bits, because offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 bits
    // and pass. A section may not overlap the header, but may be empty.
    return uint64_t{section.offset} + section.length <= length_ && section.offset >= kHeaderSize;
}

bool BasisFile::dataCrcMatches() const {
    return crc16(bytes_ + kHeaderSize, length_ - kHeaderSize) == dataCrc_;
}

// Returns the index of the first colour slice that matches, or -1. In a file with alpha slices,
// its alpha is at the next index.
int BasisFile::findSlice(uint32_t image, uint32_t level) const {
    for (size_t i = 0; i < slices_.size(); ++i) {
        const SliceDescription& slice = slices_[i];
        if (!slice.isAlpha && slice.imageIndex == image && slice.levelIndex == level) return static_cast<int>(i);
    }
    return -1;
}

// Counts up to the highest level found, not the number of slices: levels 0 and 2 alone give 3,
// though findSlice returns -1 for level 1. An image with no slices gives 0.
uint32_t BasisFile::levelCount(uint32_t image) const {
    uint32_t count = 0;
    for (const SliceDescription& slice : slices_) {
        if (!slice.isAlpha && slice.imageIndex == image && slice.levelIndex + 1 > count) count = slice.levelIndex + 1;
    }
    return count;
}

}  // namespace kite::basis
