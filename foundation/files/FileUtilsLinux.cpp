/*
 * Places the engine's file utilities on a Linux disk: it works out the game folder and the
 * per-user data folder, turns a directory and a name into an existing path, and reads XML property
 * lists into value containers. Two process-wide settings hold the folders. Path lookups use the
 * copy of the game folder that `init` stores in the instance, so a later `setBundleRoot` does not
 * move them, while `getDocumentsDirectory` reads the settings afresh each time. The plist readers
 * resolve the name, load the bytes and pass them through one shared template.
 */
#include "foundation/files/FileUtilsLinux.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <type_traits>
#include <vector>

#include "foundation/Log.h"
#include "foundation/files/DirectoryTreeRemover.h"
#include "foundation/files/GameDataFolder.h"
#include "foundation/files/PlistXmlReader.h"

namespace kite {

namespace {

// `stat` follows links and does not look at the type, so a directory counts as existing and a
// dangling link does not.
bool pathExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string currentDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof(buffer)) != nullptr ? buffer : ".";
}

// Only absolute values count: the XDG rules ask for a relative XDG_DATA_HOME to be ignored, and a
// relative HOME is passed over the same way. The password database comes next, and /tmp serves
// when the user has no entry there.
std::string userDataHome() {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : "/tmp";
    }
    return std::string(home) + "/.local/share";
}

// Drops every ".." component together with the component before it, as long as that one
// is a real name; leading ".." components stay.
std::string collapseParentComponents(const std::string& directory) {
    // For example "res/../img" keeps only "img" and gives "img/", while "../a//b" gives "../a/b/".
    // Empty components vanish, so doubled and trailing slashes do no harm, and an empty directory
    // stays empty.
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= directory.size()) {
        size_t slash = directory.find('/', start);
        if (slash == std::string::npos) slash = directory.size();
        std::string component = directory.substr(start, slash - start);
        if (component == ".." && !components.empty() && components.back() != "..") {
            components.pop_back();
        } else if (!component.empty()) {
            components.push_back(component);
        }
        start = slash + 1;
    }
    std::string joined;
    for (const std::string& component : components) joined += component + "/";
    return joined;
}

// A size of zero or less is parsed as zero bytes. A failed parse and a root of the wrong type both
// give an empty container, so callers cannot tell them from an empty property list.
template <typename Container>
Container containerFromPlist(const char* bytes, int64_t size, Value::Type rootType, const char* rootName) {
    Value root;
    if (!PlistXmlReader::parse(bytes, size > 0 ? static_cast<size_t>(size) : 0, &root)) return Container();
    if (root.getType() != rootType) {
        log("Plist: the property list's root is not %s", rootName);
        return Container();
    }
    // The test must be made at compile time, because the branch for the other container type would
    // not convert to the return type. Moving out of the local `root` spares a deep copy of the
    // whole tree.
    if constexpr (std::is_same<Container, ValueMap>::value) {
        return std::move(root.getMap());
    } else {
        return std::move(root.getVector());
    }
}

}  // namespace

// A static inside the function is built on the first call, so the setting can be used even while
// other globals are still being constructed.
std::string& FileUtilsLinux::bundleRootSetting() {
    static std::string root;
    return root;
}

std::string& FileUtilsLinux::documentsDirectorySetting() {
    static std::string directory;
    return directory;
}

void FileUtilsLinux::setBundleRoot(const std::string& path) { bundleRootSetting() = path; }

// Search paths are joined onto the root, so it must not depend on the working directory.
std::string FileUtilsLinux::absoluteBundleRoot() {
    // With the working directory /home/u, an empty setting gives "/home/u/", "game" gives
    // "/home/u/game/" and "/opt/game" gives "/opt/game/".
    const std::string& root = bundleRootSetting();
    if (root.empty()) return withTrailingSlash(currentDirectory());
    return withTrailingSlash(root[0] == '/' ? root : withTrailingSlash(currentDirectory()) + root);
}

// Without its "." and ".." steps, so that a game folder given as "." does not show as
// ".../game/./" in every full path.
std::string FileUtilsLinux::getBundleRoot() {
    // The normalization works on the text alone and never asks the disk, so symbolic links stay in
    // the path as given.
    return withTrailingSlash(std::filesystem::path(absoluteBundleRoot()).lexically_normal().string());
}

void FileUtilsLinux::setDocumentsDirectory(const std::string& path) { documentsDirectorySetting() = path; }

std::string FileUtilsLinux::getDocumentsDirectory() {
    // An explicit directory wins. Otherwise the default is worked out on each call, with the
    // folder checks of `pathFor`, and it follows the current bundle root.
    const std::string& directory = documentsDirectorySetting();
    if (!directory.empty()) return withTrailingSlash(directory);
    return GameDataFolder::pathFor(getBundleRoot(), userDataHome() + "/kite/");
}

FileUtilsLinux::FileUtilsLinux() = default;

FileUtilsLinux::~FileUtilsLinux() = default;

bool FileUtilsLinux::init() {
    // The root must be stored before the base `init` runs, because that makes the resource root
    // the only search path.
    _bundleRoot = getBundleRoot();
    _defaultResRootPath = _bundleRoot;
    return FileUtils::init();
}

std::string FileUtilsLinux::getWritablePath() const {
    // A path that was set is returned as it stands; only the default folder is created here when
    // missing.
    if (!_writablePath.empty()) return _writablePath;
    std::string documents = getDocumentsDirectory();
    if (!directoryExistsAt(documents)) createDirectoryTree(documents);
    return documents;
}

bool FileUtilsLinux::fileExistsAt(const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    if (fullPath[0] == '/') return pathExists(fullPath);
    return pathExists(_bundleRoot + fullPath);
}

// Returns the joined path if something exists there, else an empty string. An absolute directory
// is joined as plain text, so it must bring its own trailing slash. A relative one is tidied and
// anchored: with the bundle "/opt/game/", "res/../img" and "a.png" give "/opt/game/img/a.png".
std::string FileUtilsLinux::pathInDirectory(const std::string& directory, const std::string& filename) const {
    if (!directory.empty() && directory[0] == '/') {
        std::string candidate = directory + filename;
        return pathExists(candidate) ? candidate : "";
    }
    std::string candidate = _bundleRoot + collapseParentComponents(directory) + filename;
    return pathExists(candidate) ? candidate : "";
}

bool FileUtilsLinux::removeDirectory(const std::string& path) {
    if (path.empty()) return false;
    return DirectoryTreeRemover::remove(path, DirectoryTreeRemover::OnFailure::Stop);
}

ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename) {
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return ValueMap();
    Data data = getDataFromFile(fullPath);
    return getValueMapFromData(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}

ValueMap FileUtilsLinux::getValueMapFromData(const char* bytes, int64_t size) {
    return containerFromPlist<ValueMap>(bytes, size, Value::Type::MAP, "a dictionary");
}

ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename) {
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return ValueVector();
    Data data = getDataFromFile(fullPath);
    return containerFromPlist<ValueVector>(reinterpret_cast<const char*>(data.getBytes()), data.getSize(),
                                           Value::Type::VECTOR, "an array");
}

bool FileUtilsLinux::writeToFile(const ValueMap& map, const std::string& fullPath) {
    return writeValueMapToFile(map, fullPath);
}

// Works in place and recurses through nested maps and vectors together with `pruneNullElements`. A
// container that loses all its entries stays as an empty one, since the null test is not repeated
// after the descent.
void FileUtilsLinux::pruneNullEntries(ValueMap& map) {
    for (auto entry = map.begin(); entry != map.end();) {
        Value& value = entry->second;
        if (value.isNull()) {
            // `erase` returns the entry after the removed one, so the iterator must not be
            // advanced again or that entry would be skipped.
            entry = map.erase(entry);
            continue;
        }
        if (value.getType() == Value::Type::MAP) pruneNullEntries(value.getMap());
        if (value.getType() == Value::Type::VECTOR) pruneNullElements(value.getVector());
        ++entry;
    }
}

void FileUtilsLinux::pruneNullElements(ValueVector& vector) {
    for (auto element = vector.begin(); element != vector.end();) {
        if (element->isNull()) {
            // Later elements move down, so [1, null, 2] becomes [1, 2] and indices past a null
            // change.
            element = vector.erase(element);
            continue;
        }
        if (element->getType() == Value::Type::MAP) pruneNullEntries(element->getMap());
        if (element->getType() == Value::Type::VECTOR) pruneNullElements(element->getVector());
        ++element;
    }
}

}  // namespace kite
