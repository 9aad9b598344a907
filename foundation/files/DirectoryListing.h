#pragma once

#include <string>
#include <vector>

namespace kite {

// Lists directories in the order the system returns their entries. Every entry is the
// directory path, "/" and the name, with a trailing "/" for directories. A directory path
// of 4096 characters or more cannot be opened; an entry whose path would reach 4096
// characters, whose name has 256 or more, or that cannot be examined ends the walk.
class DirectoryListing {
public:
    static constexpr size_t kMaxPathLength = 4096;
    static constexpr size_t kMaxNameLength = 256;

    // Appends every entry of `directory`, "." and ".." included.
    static void list(const std::string& directory, std::vector<std::string>* out);
    // Appends the entries of the whole tree, skipping names that start with "."; each
    // directory comes right before its own entries.
    static void listRecursively(const std::string& directory, std::vector<std::string>* out);

private:
    // False when the walk was ended early; the caller stops too.
    static bool walk(const std::string& directory, bool recursive, std::vector<std::string>* out);
};

}  // namespace kite
