#pragma once

#include <cstddef>
#include <string>

namespace kite {

// Whole-file writes that only report success when every byte reached the file: a full
// disk or a failed close is a failure, never a silently truncated file.
class FileWriter {
public:
    // Creates or truncates `path` and writes the bytes.
    static bool write(const std::string& path, const void* bytes, size_t size);
    // Writes a temporary file next to `path` and renames it over `path`, so readers see
    // either the old contents or the new ones, never a half-written file.
    static bool writeAtomically(const std::string& path, const void* bytes, size_t size);
};

}  // namespace kite
