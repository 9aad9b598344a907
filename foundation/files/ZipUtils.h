#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <unzip.h>

namespace kite {

// Helpers around zlib and minizip shared by the script loader, the image decoders and
// the zip readers: inflating buffers of unknown output size, unpacking the KTZ texture
// container and opening a zip archive that is already in memory.
class ZipUtils {
public:
    // No inflater in the engine produces more than this; anything larger is treated as
    // corrupt or hostile input instead of being allocated.
    static constexpr size_t kMaxUnpackedSize = 256u * 1024u * 1024u;
    static constexpr size_t kDefaultSizeHint = 256u * 1024u;
    static constexpr size_t kKtzHeaderSize = 16;

    // Inflates a zlib or gzip stream (header detected automatically). Returns the output
    // length and stores a malloc'd buffer in `out` (caller frees); on error 0 and null.
    static int64_t inflateMemory(const unsigned char* in, int64_t inLength, unsigned char** out);
    static int64_t inflateWithSizeHint(const unsigned char* in, int64_t inLength, unsigned char** out,
                                       size_t sizeHint);
    // The doubling loop behind the two above; returns a zlib status code (Z_OK on success).
    // On an error `out` may still hold the partial output, which the caller frees.
    static int inflateIntoGrowingBuffer(const unsigned char* in, int64_t inLength, unsigned char** out,
                                        int64_t* outLength, size_t sizeHint);

    static bool isGzipBuffer(const unsigned char* buffer, int64_t length);
    static bool hasKtzHeader(const unsigned char* buffer, int64_t length);
    // Unpacks a KTZ! or KTZp container. Returns the uncompressed length and a malloc'd
    // buffer in `out`, or -1 (and null) when the container is invalid.
    static int64_t inflateKtzBuffer(const unsigned char* buffer, int64_t length, unsigned char** out);

    // The 128-bit key that enciphers KTZp containers, as four 32-bit parts.
    static void setKtzpKey(uint32_t part0, uint32_t part1, uint32_t part2, uint32_t part3);

    // Opens a zip archive held in memory; the buffer must outlive the returned handle
    // (close it with unzClose). Null when the buffer is not a readable archive.
    static unzFile openZipFromMemory(const void* buffer, size_t length);

    // Reads the entry named exactly `entryName` of an open archive into a malloc'd block
    // (caller frees) and stores its size. Null and size 0 when the entry is missing,
    // larger than kMaxUnpackedSize, truncated or corrupt.
    static unsigned char* readEntry(unzFile archive, const std::string& entryName, int64_t* size);
};

}  // namespace kite
