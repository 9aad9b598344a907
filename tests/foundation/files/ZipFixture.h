#pragma once

#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/foundation/files/TestFiles.h"

namespace kite::test {

struct ZipEntry {
    std::string name;
    std::string contents;
    bool deflated = true;
    // Unix file type and permission bits (for example S_IFLNK | 0777); 0 records none.
    uint32_t unixMode = 0;
    // MS-DOS attributes in the lower half of the external attributes (16: a directory).
    uint32_t dosAttributes = 0;
};

// Writes a zip archive with minizip's own writer.
inline void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info;
        memset(&info, 0, sizeof(info));
        info.external_fa = static_cast<uLong>(entry.unixMode) << 16 | entry.dosAttributes;
        // "Made by" Unix (3), so readers take the upper half of the external attributes as a mode.
        const uLong madeBy = entry.unixMode != 0 ? (3u << 8) | 20u : 0u;
        ASSERT_EQ(zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       entry.deflated ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                       DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, entry.contents.data(), static_cast<unsigned>(entry.contents.size())),
                  ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

inline std::string zipBytes(const std::vector<ZipEntry>& entries) {
    TempDirectory temp;
    writeZip(temp / "made.zip", entries);
    return readFile(temp / "made.zip");
}

// Offsets of the fields that the tests damage, found through the record signatures.
inline size_t findSignature(const std::string& zip, uint32_t signature) {
    char bytes[4] = {char(signature & 0xff), char((signature >> 8) & 0xff), char((signature >> 16) & 0xff),
                     char(signature >> 24)};
    return zip.find(std::string(bytes, 4));
}

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;

inline void putLittleEndian32(std::string* zip, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*zip)[offset + i] = char((value >> (8 * i)) & 0xff);
}

// The first entry's data starts after its local header (30 bytes, the name, the extra field).
inline size_t firstEntryDataOffset(const std::string& zip) {
    size_t local = findSignature(zip, kLocalHeaderSignature);
    auto field16 = [&](size_t at) { return size_t(uint8_t(zip[at])) | size_t(uint8_t(zip[at + 1])) << 8; };
    return local + 30 + field16(local + 26) + field16(local + 28);
}

// The uncompressed size the central directory declares for the first entry.
inline void declareUncompressedSize(std::string* zip, uint32_t size) {
    size_t central = findSignature(*zip, kCentralHeaderSignature);
    putLittleEndian32(zip, central + 24, size);
}

// The same, in the entry's local header too, so that both records agree.
inline void declareUncompressedSizeEverywhere(std::string* zip, uint32_t size) {
    declareUncompressedSize(zip, size);
    putLittleEndian32(zip, findSignature(*zip, kLocalHeaderSignature) + 22, size);
}

}  // namespace kite::test
