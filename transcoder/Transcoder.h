#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "transcoder/BasisFile.h"
#include "transcoder/Etc1sBlockTables.h"
#include "transcoder/Etc1sCodebook.h"
#include "transcoder/Etc1sSliceDecoder.h"
#include "transcoder/TranscoderTarget.h"

namespace kite::basis {

// Facts about one mipmap level of one image.
struct ImageLevelInfo {
    uint32_t originalWidth = 0;
    uint32_t originalHeight = 0;
    uint32_t blocksX = 0;
    uint32_t blocksY = 0;
    uint32_t totalBlocks = 0;
    bool hasAlpha = false;
};

// Transcodes the levels of a .basis file into GPU block formats or plain pixels. The
// file's bytes are borrowed for the transcoder's lifetime and never written. Every
// failure returns false and leaves the reason in error().
class Transcoder {
public:
    // With an opaque target, put the alpha channel where the colour would go.
    static constexpr uint32_t kTranscodeAlphaToOpaqueFormats = 4;

    // Whether the bytes begin with a .basis header whose tables fit the bytes present.
    // Only the header is checked, so files whose trailer is still scrambled pass.
    static bool validateHeader(const uint8_t* bytes, size_t length);

    // Reads the header, checks the data CRC and unpacks the shared codebooks.
    bool start(const uint8_t* bytes, size_t length);

    uint32_t imageCount() const { return file_.imageCount(); }
    uint32_t levelCount(uint32_t image) const { return file_.levelCount(image); }
    bool imageLevelInfo(uint32_t image, uint32_t level, ImageLevelInfo& info) const;

    // Compressed targets write blocksX x blocksY blocks in raster order and need
    // `outputSize` of at least totalBlocks x bytes per block; PVRTC covers at least 8 x 8
    // pixels (see pvrtcSize) and needs sides that are powers of two. Uncompressed targets write
    // the original width x height pixels into rows of `rowPitch` pixels (0: the width),
    // `rows` rows in all (0: the height).
    bool transcodeImageLevel(uint32_t image, uint32_t level, TranscoderTarget target, uint8_t* output,
                             size_t outputSize, uint32_t flags = 0, uint32_t rowPitch = 0, uint32_t rows = 0);

    const char* error() const { return error_; }

    // Bytes of PVRTC1 4 bpp data for a level of the given original size.
    static size_t pvrtcSize(uint32_t width, uint32_t height);

private:
    bool fail(const char* reason);
    bool decodeSlice(int sliceIndex, std::vector<Etc1sBlockRef>& blocks,
                     const std::vector<Etc1sBlockRef>* previousFrame = nullptr);
    bool decodeLevel(uint32_t image, uint32_t level);
    bool decodeVideoFrame(uint32_t image, uint32_t level);
    template <typename Source>
    bool writePvrtc(const SliceDescription& slice, const Source& source, TranscoderTarget target, uint8_t* output,
                    size_t outputSize);
    template <typename Source>
    bool writeLevel(const SliceDescription& slice, const Source& source, TranscoderTarget target, uint8_t* output,
                    size_t outputSize, uint32_t rowPitch, uint32_t rows);

    BasisFile file_;
    bool started_ = false;
    Etc1sCodebook codebook_;
    Etc1sBlockTables blockTables_;
    Etc1sSliceDecoder sliceDecoder_;
    std::vector<Etc1sBlockRef> colourBlocks_;
    std::vector<Etc1sBlockRef> alphaBlocks_;
    // The texture video frame colourBlocks_/alphaBlocks_ hold, so the next frame can
    // build on it; -1 when they hold none.
    int64_t decodedFrame_ = -1;
    uint32_t decodedFrameLevel_ = 0;
    std::vector<Etc1sBlockRef> previousColour_;
    std::vector<Etc1sBlockRef> previousAlpha_;
    const char* error_ = "";
};

}  // namespace kite::basis
