#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kite {
namespace testing {

// Where tests put their scratch files: $TMPDIR when it names a folder, else /tmp.
inline std::string temporaryRoot() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && base[0] == '/' ? base : "/tmp";
}

// A new, empty folder "<temporary root>/<prefix>-XXXXXX"; empty when it cannot be made.
inline std::string makeScratchFolder(const std::string& prefix) {
    std::string pattern = temporaryRoot() + "/" + prefix + "-XXXXXX";
    return mkdtemp(&pattern[0]) != nullptr ? pattern : std::string();
}

// A new, empty file "<temporary root>/<prefix>-XXXXXX"; empty when it cannot be made.
inline std::string makeScratchFile(const std::string& prefix) {
    std::string pattern = temporaryRoot() + "/" + prefix + "-XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    if (fd < 0) return std::string();
    close(fd);
    return pattern;
}

}  // namespace testing
}  // namespace kite
