/*
 * Gives file tests a private directory and small helpers to fill and inspect it. A TempDirectory
 * creates its folder when constructed and removes the whole tree when destroyed, so paths taken
 * from it are valid only while it lives.
 */
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "foundation/files/DirectoryTreeRemover.h"

namespace kite::test {

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDirectory {
public:
    TempDirectory() {
        const char* base = getenv("TMPDIR");
        // A TMPDIR that is unset or not absolute is ignored in favour of /tmp.
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/kite-files-XXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern holds the real name
        // afterwards.
        char* made = mkdtemp(&pattern[0]);
        EXPECT_NE(made, nullptr);
        _path = pattern + "/";
    }
    ~TempDirectory() { DirectoryTreeRemover::remove(_path, DirectoryTreeRemover::OnFailure::Continue); }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    // The directory, ending with "/".
    const std::string& path() const { return _path; }
    std::string operator/(const std::string& relative) const { return _path + relative; }

private:
    std::string _path;
};

// Creates each level in turn: "/a/b/" tries "/", "/a/" and "/a/b/". Results are ignored because
// upper levels usually exist already.
inline void makeDirectories(const std::string& path) {
    std::string prefix;
    for (size_t i = 0; i < path.size(); ++i) {
        prefix += path[i];
        if (path[i] == '/' || i + 1 == path.size()) mkdir(prefix.c_str(), 0777);
    }
}

// Writes `contents` to `path`, creating the directories above it.
inline void writeFile(const std::string& path, const std::string& contents) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) makeDirectories(path.substr(0, slash + 1));
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace kite::test
