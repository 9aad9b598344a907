/*
 * Picks the folder in which a game keeps its data. The game's path is made canonical, and its last
 * name and hash form the preferred folder name. An existing hashed folder wins, then an existing
 * folder of the plain name that this game owns or can claim; failing both, the hashed path is
 * returned without being created.
 */
#include "foundation/files/GameDataFolder.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kite {

namespace {

bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The game folder as one text for every way of naming it: links and ".." resolved.
std::string canonicalOf(const std::string& bundleRoot) {
    // `realpath` fails for a folder that does not exist, and the text is then used as given.
    char resolved[PATH_MAX];
    std::string path = realpath(bundleRoot.c_str(), resolved) != nullptr ? resolved : bundleRoot;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// FNV-1a: stable across builds and machines, which a standard library hash is not.
std::string hashOf(const std::string& text) {
    // The 16 hex digits and the terminator fill `digits`, and the first 12 are kept. Folder names
    // on disk depend on this result, so a change to the constants, the order of steps or the
    // length would cut games off from their data.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(hash));
    return std::string(digits, 12);
}

// A missing owner file and an empty one both give an empty string, which `pathFor` takes as
// unclaimed.
std::string ownerOf(const std::string& folder) {
    std::ifstream in(folder + GameDataFolder::kOwnerFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

bool claim(const std::string& folder, const std::string& game) {
    std::ofstream out(folder + GameDataFolder::kOwnerFile, std::ios::binary | std::ios::trunc);
    out << game;
    return static_cast<bool>(out);
}

}  // namespace

std::string GameDataFolder::lastNameOf(const std::string& bundleRoot) {
    std::string root = bundleRoot;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    const size_t slash = root.rfind('/');
    const std::string name = slash == std::string::npos ? root : root.substr(slash + 1);
    // The root "/" leaves nothing after its slash and so becomes "game".
    return name.empty() || name == "." || name == ".." || name == "/" ? "game" : name;
}

std::string GameDataFolder::pathFor(const std::string& bundleRoot, const std::string& dataRoot) {
    const std::string base = dataRoot.empty() || dataRoot.back() == '/' ? dataRoot : dataRoot + "/";
    const std::string game = canonicalOf(bundleRoot);
    const std::string name = lastNameOf(game);
    const std::string own = base + name + "-" + hashOf(game) + "/";
    if (isFolder(own)) return own;
    const std::string old = base + name + "/";
    if (isFolder(old)) {
        const std::string owner = ownerOf(old);
        // If the claim fails, the game uses its hashed folder rather than one it could not mark as
        // its own.
        if (owner == game || (owner.empty() && claim(old, game))) return old;
    }
    return own;
}

}  // namespace kite
