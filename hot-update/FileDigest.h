#pragma once

#include <string>

namespace kite {
namespace extension {

// MD5 checks of downloaded files.
class FileDigest {
public:
    // 32 hexadecimal digits: a manifest checksum that can be checked against the file.
    static bool isMd5Text(const std::string& text);
    // Lower-case hexadecimal MD5 of the file's bytes; empty when it cannot be read.
    static std::string md5OfFile(const std::string& path);
    // The file's MD5 equals `expected` (case ignored).
    static bool matchesMd5(const std::string& path, const std::string& expected);
};

}  // namespace extension
}  // namespace kite
