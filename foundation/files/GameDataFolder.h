#pragma once

#include <string>

namespace kite {

// The default writable folder of a game under the user's data folder: named from the
// game folder's whole path, so that two games whose folders share a last name do not share
// their saved data ("<name>-<12 hex digits of a hash of the path>"). A folder of the last
// name alone, which earlier versions used, stays the data of the first game that runs with
// it: a ".kite-game" file in it records that game's path.
class GameDataFolder {
public:
    // `bundleRoot` is the game folder, `dataRoot` the folder the games' folders go in; the
    // answer ends with a slash. It may write the ".kite-game" file of an old folder.
    static std::string pathFor(const std::string& bundleRoot, const std::string& dataRoot);
    // The last name of the game folder ("game" when it has none).
    static std::string lastNameOf(const std::string& bundleRoot);
    static constexpr const char* kOwnerFile = ".kite-game";
};

}  // namespace kite
