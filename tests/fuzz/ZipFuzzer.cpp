// Zip archives held in memory, as the loaders read them entry by entry (ZipUtils) and as
// a game's script reads them (UnzipExtend): every entry's name and bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bindings/jslib/UnzipExtend.h"
#include "foundation/files/ZipUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    unzFile archive = kite::ZipUtils::openZipFromMemory(bytes.data(), bytes.size());
    if (!archive) return 0;
    // The archive opens at its first entry; a damaged directory may loop back on itself,
    // so the walk is bounded.
    int entries = 0;
    for (int status = UNZ_OK; status == UNZ_OK && entries < 64; status = unzGoToNextFile(archive), ++entries) {
        char name[512];
        unz_file_info info;
        if (unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        name[sizeof name - 1] = '\0';
        const std::string entryName = name;
        int64_t entrySize = 0;
        unsigned char* entry = kite::ZipUtils::readEntry(archive, entryName, &entrySize);
        if (entry && entrySize > 0) {
            volatile unsigned char last = entry[entrySize - 1];
            (void)last;
        }
        if (!entry && entrySize != 0) abort();  // a size without its bytes
        free(entry);
        // readEntry looks the entry up by name: come back to where the walk was.
        if (unzLocateFile(archive, name, 1) != UNZ_OK) break;
    }
    unzClose(archive);
    UnzipExtend reader;
    const uint32_t count = reader.unzipBuffer(bytes.data(), bytes.size());
    for (uint32_t i = 0; i < count && i < 64; ++i) reader.getNextZipFile();
    reader.unzipClose();
    return 0;
}
