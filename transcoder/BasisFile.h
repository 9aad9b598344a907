#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kite::basis {

enum class TextureFormat : uint8_t { Etc1s = 0, Uastc4x4 = 1 };
enum class TextureType : uint8_t { Texture2D = 0, Array2D = 1, CubemapArray = 2, VideoFrames = 3, Volume = 4 };

// A byte range of the file: offset from the start of the file and length.
struct FileSection {
    uint32_t offset = 0;
    uint32_t length = 0;
};

// One compressed slice: a mipmap level of an image, or its alpha half in ETC1S files
// with alpha (UASTC keeps alpha inside the level's own slice).
struct SliceDescription {
    uint32_t imageIndex = 0;
    uint32_t levelIndex = 0;
    bool isAlpha = false;
    // Texture video: the frame stands alone (a P-frame may repeat blocks of the frame
    // before it).
    bool isIFrame = false;
    uint32_t originalWidth = 0;
    uint32_t originalHeight = 0;
    uint32_t blocksX = 0;
    uint32_t blocksY = 0;
    FileSection data;
    uint16_t dataCrc = 0;
};

// The header and slice table of a .basis file, read and checked against the bytes
// actually present: every offset and length inside the file, block counts that match
// the sizes, sizes a GPU could hold. The bytes are borrowed, not copied.
class BasisFile {
public:
    static constexpr size_t kHeaderSize = 77;
    static constexpr int32_t kMaxSide = 16384;

    // Reads the header and slice table; the header CRC is checked, the data CRC is not
    // (a file still carrying scrambled bytes passes).
    bool parse(const uint8_t* bytes, size_t length);
    // Checks the CRC of everything after the header.
    bool dataCrcMatches() const;

    TextureFormat format() const { return format_; }
    TextureType type() const { return type_; }
    bool hasAlphaSlices() const { return hasAlphaSlices_; }
    uint32_t imageCount() const { return imageCount_; }
    uint32_t endpointCount() const { return endpointCount_; }
    uint32_t selectorCount() const { return selectorCount_; }
    FileSection endpointCodebook() const { return endpointCodebook_; }
    FileSection selectorCodebook() const { return selectorCodebook_; }
    FileSection tables() const { return tables_; }
    const std::vector<SliceDescription>& slices() const { return slices_; }
    const uint8_t* bytes() const { return bytes_; }
    size_t length() const { return length_; }

    // The colour slice of a level (its alpha slice, when the file has alpha slices,
    // is the one after it); -1 when there is none.
    int findSlice(uint32_t image, uint32_t level) const;
    uint32_t levelCount(uint32_t image) const;

private:
    bool parseHeader();
    bool parseSlices(uint32_t sliceCount, uint32_t sliceTableOffset);
    bool sectionFits(const FileSection& section) const;
    bool slicePairsMatch() const;

    const uint8_t* bytes_ = nullptr;
    size_t length_ = 0;
    uint16_t dataCrc_ = 0;
    TextureFormat format_ = TextureFormat::Etc1s;
    TextureType type_ = TextureType::Texture2D;
    bool hasAlphaSlices_ = false;
    uint32_t imageCount_ = 0;
    uint32_t endpointCount_ = 0;
    uint32_t selectorCount_ = 0;
    FileSection endpointCodebook_;
    FileSection selectorCodebook_;
    FileSection tables_;
    std::vector<SliceDescription> slices_;
};

}  // namespace kite::basis
