/*
 * Unpacks a zip archive into the folder that holds it, using minizip's cursor over the entries.
 * extract opens the archive and moves the cursor; extractCurrentEntry checks an entry's name and
 * type, makes its folders and has copyCurrentEntry stream the bytes to disk. The archive handle
 * carries the current position, so info, open, read and close must run in that order before the
 * cursor moves on. The first failure ends the run, and files written before it stay on disk.
 */
#include "hot-update/PackageExtractor.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/Log.h"
#include "hot-update/AssetPathGuard.h"

namespace kite {
namespace extension {

namespace {

// Hosts whose zip tools store a Unix mode in the upper half of the external attributes.
constexpr unsigned kHostUnix = 3;
constexpr unsigned kHostMacOs = 19;

}  // namespace

// The last separator is dropped: "res/img/" gives "res/img", the folder itself, while "res/a.png"
// gives "res". A path without a separator comes back unchanged, not empty.
std::string PackageExtractor::directoryOf(const std::string& path) {
    size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(0, separator);
}

bool PackageExtractor::extract(const std::string& zipPath) {
    size_t separator = zipPath.find_last_of("/\\");
    if (separator == std::string::npos) {
        log("AssetsManagerEx : no directory in zip path %s", zipPath.c_str());
        return false;
    }
    // The separator stays, so an entry name can be appended directly: "/data/up/pkg.zip" gives
    // "/data/up/".
    const std::string root = zipPath.substr(0, separator + 1);
    unzFile archive = unzOpen64(zipPath.c_str());
    if (archive == nullptr) {
        log("AssetsManagerEx : cannot open downloaded zip file %s", zipPath.c_str());
        return false;
    }
    // Closes the archive on every return below, failures included.
    std::unique_ptr<void, int (*)(unzFile)> closer(archive, &unzClose);
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        log("AssetsManagerEx : cannot read file global info of %s", zipPath.c_str());
        return false;
    }
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        if (!extractCurrentEntry(archive, root, zipPath)) return false;
        // Past the last entry minizip reports the end of the list, which would count as a failure
        // here. With 3 entries the cursor moves after entries 0 and 1.
        if (i + 1 < global.number_entry && unzGoToNextFile(archive) != UNZ_OK) {
            log("AssetsManagerEx : cannot read next file of %s", zipPath.c_str());
            return false;
        }
    }
    return true;
}

bool PackageExtractor::extractCurrentEntry(unzFile archive, const std::string& root, const std::string& zipPath) {
    char nameBuffer[kMaxNameLength];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, nameBuffer, sizeof(nameBuffer), nullptr, 0, nullptr, 0) != UNZ_OK) {
        log("AssetsManagerEx : cannot read file info in %s", zipPath.c_str());
        return false;
    }
    if (!hasWholeName(info, nameBuffer, sizeof(nameBuffer))) {
        // The buffer holds the name shortened: written under that, the entry would land
        // under another name, or be taken for a folder and lose its content.
        log("AssetsManagerEx : refused entry %s of %s, its name of %llu bytes is too long or holds a NUL byte",
            nameBuffer, zipPath.c_str(), static_cast<unsigned long long>(info.size_filename));
        return false;
    }
    const std::string name = nameBuffer;
    // Refusal comes before the path is built, so a refused entry leaves neither a file nor a
    // folder.
    if (!AssetPathGuard::isSafeEntryName(name) || isSymbolicLink(info)) {
        log("AssetsManagerEx : refused entry %s of %s", name.c_str(), zipPath.c_str());
        return false;
    }
    const std::string fullPath = root + name;
    // A trailing slash marks a folder entry; it has no content to copy.
    if (!name.empty() && name.back() == '/') return makeDirectory(directoryOf(fullPath));
    // A zip need not list a folder ahead of its files, and fopen does not create missing folders.
    if (!makeDirectory(directoryOf(fullPath))) return false;
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        log("AssetsManagerEx : cannot open file %s in %s", name.c_str(), zipPath.c_str());
        return false;
    }
    // The entry is closed after a failed copy too; the result is true only if both succeed.
    bool copied = copyCurrentEntry(archive, fullPath);
    // A damaged entry only shows its bad checksum when it is closed.
    bool closed = unzCloseCurrentFile(archive) == UNZ_OK;
    if (copied && !closed) log("AssetsManagerEx : checksum of %s in %s does not match", name.c_str(), zipPath.c_str());
    return copied && closed;
}

bool PackageExtractor::hasWholeName(const unz_file_info64& info, char* buffer, size_t bufferSize) {
    // minizip ends the name with a NUL only when the name and the NUL both fit.
    if (info.size_filename >= bufferSize) {
        buffer[bufferSize - 1] = '\0';
        return false;
    }
    // A shorter C string means a NUL inside the name: "a.txt", NUL, ".png" is recorded as 10 bytes
    // but measures 5.
    return std::strlen(buffer) == info.size_filename;
}

// The high byte of the version field names the host: 0x031E gives 3. For that host, attributes
// 0xA1FF0000 give mode 0xA1FF, a link. Other hosts keep no Unix mode there, so the answer is
// false.
bool PackageExtractor::isSymbolicLink(const unz_file_info64& info) {
    unsigned host = static_cast<unsigned>(info.version >> 8);
    if (host != kHostUnix && host != kHostMacOs) return false;
    return S_ISLNK(static_cast<mode_t>(info.external_fa >> 16));
}

bool PackageExtractor::makeDirectory(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return true;
    // The check that follows decides, because create_directories also returns false when the
    // folder already exists.
    std::filesystem::create_directories(path, error);
    if (std::filesystem::is_directory(path, error)) return true;
    log("AssetsManagerEx : cannot create directory %s", path.c_str());
    return false;
}

bool PackageExtractor::copyCurrentEntry(unzFile archive, const std::string& target) {
    FILE* out = fopen(target.c_str(), "wb");
    if (out == nullptr) {
        log("AssetsManagerEx : cannot create decompressed file %s", target.c_str());
        return false;
    }
    std::vector<char> buffer(kChunkSize);
    int read = 0;
    bool written = true;
    // Zero ends the entry and a negative value is an error, looked at after the file is closed. An
    // entry of 20000 bytes arrives as 8192, 8192 and 3616.
    while (written && (read = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        written = fwrite(buffer.data(), 1, static_cast<size_t>(read), out) == static_cast<size_t>(read);
    }
    // Buffered bytes that do not fit on the disk only fail when they are flushed.
    written = fflush(out) == 0 && written;
    bool closed = fclose(out) == 0;
    if (!written || !closed) {
        log("AssetsManagerEx : cannot write decompressed file %s", target.c_str());
        return false;
    }
    if (read < 0) {
        log("AssetsManagerEx : cannot read compressed data of %s", target.c_str());
        return false;
    }
    return true;
}

}  // namespace extension
}  // namespace kite
