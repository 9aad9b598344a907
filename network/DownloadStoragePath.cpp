#include "network/DownloadStoragePath.h"

#include "foundation/files/FileUtilsLinux.h"

namespace kite {
namespace network {

namespace {

constexpr const char* kFileScheme = "file://";

}  // namespace

std::string DownloadStoragePath::destinationOf(const std::string& storagePath) {
    if (storagePath.rfind(kFileScheme, 0) == 0) return storagePath.substr(std::char_traits<char>::length(kFileScheme));
    if (!storagePath.empty() && storagePath[0] == '/') return storagePath;
    return FileUtilsLinux::getDocumentsDirectory() + storagePath;
}

std::string DownloadStoragePath::resumeDataFileOf(const std::string& storagePath, const std::string& suffix) {
    // Without a suffix the resume data would be the destination itself, and a finished
    // download would be taken for resume data.
    if (suffix.empty()) return std::string();
    return destinationOf(storagePath) + suffix;
}

}  // namespace network
}  // namespace kite
