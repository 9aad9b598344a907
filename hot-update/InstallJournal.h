#pragma once

#include <string>
#include <vector>

#include "hot-update/InstallMove.h"

namespace kite {
namespace extension {

// What an installation is about to do to the storage folder, written before the first
// move so that a later start can finish it or undo it. The cached manifest is kept apart
// from the other files because it goes in last.
class InstallJournal {
public:
    std::vector<InstallMove> files;
    // Installed files the new version no longer has, relative to the storage folder.
    std::vector<std::string> deletions;
    // Folders the installation creates, parents first.
    std::vector<std::string> addedDirectories;
    InstallMove manifest;

    // Replaces the file as a whole; false when it could not be written.
    bool save(const std::string& path) const;
    // False for a missing or unreadable journal, and for one naming a path that would
    // leave its folder.
    bool load(const std::string& path);
};

}  // namespace extension
}  // namespace kite
