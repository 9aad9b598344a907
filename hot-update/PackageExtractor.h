#pragma once

#include <unzip.h>

#include <string>

namespace kite {
namespace extension {

// Extracts a downloaded update package next to itself. Runs on a worker thread, so it
// keeps away from the file utilities' shared lookup state: every path it touches is
// built from the zip's own (absolute) path.
class PackageExtractor {
public:
    static constexpr size_t kMaxNameLength = 512;
    static constexpr size_t kChunkSize = 8192;

    // False, with a log line, when any entry cannot be extracted completely: an unsafe
    // name, a name too long for the buffer or holding a NUL byte, a symbolic link, a
    // corrupt entry, or a failed write or close.
    static bool extract(const std::string& zipPath);

private:
    static bool extractCurrentEntry(unzFile archive, const std::string& root, const std::string& zipPath);
    // Whether `buffer` holds the entry's whole name. When it cannot, it is still ended
    // with a NUL so what it holds can be logged.
    static bool hasWholeName(const unz_file_info64& info, char* buffer, size_t bufferSize);
    static bool isSymbolicLink(const unz_file_info64& info);
    static bool makeDirectory(const std::string& path);
    static bool copyCurrentEntry(unzFile archive, const std::string& target);
    static std::string directoryOf(const std::string& path);
};

}  // namespace extension
}  // namespace kite
