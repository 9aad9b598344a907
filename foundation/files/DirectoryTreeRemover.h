#pragma once

#include <string>

namespace kite {

// Removes a directory tree depth-first, without following symbolic links and with at
// most 64 directories open at once.
class DirectoryTreeRemover {
public:
    enum class OnFailure {
        // Log the system's error text and go on with the other entries.
        Continue,
        // Log "Fail to remove: <path> " and stop.
        Stop,
    };

    // True only when every entry, the top directory included, was removed.
    static bool remove(const std::string& path, OnFailure policy);
};

}  // namespace kite
