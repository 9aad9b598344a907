#pragma once

#include <string>

namespace kite {
namespace network {

// Where a file task's storage path puts the file: a "file://" URL or an absolute path is
// taken as it is, any other path is inside the documents directory. The resume-data file
// sits beside the destination, so it is read, written and removed at the same place.
class DownloadStoragePath {
public:
    static std::string destinationOf(const std::string& storagePath);
    // Empty when the suffix is empty: such file tasks keep no resume data.
    static std::string resumeDataFileOf(const std::string& storagePath, const std::string& suffix);
};

}  // namespace network
}  // namespace kite
