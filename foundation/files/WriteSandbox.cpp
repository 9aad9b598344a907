/*
 * Decides where a write may go. resolve() turns a relative path into one inside the writable
 * folder, and check() asks allows() whether the result lies in that folder or the temporary one,
 * logging a refusal. allows() does not resolve relative paths but refuses them, so resolve() has
 * to come first.
 */
#include "foundation/files/WriteSandbox.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "foundation/Log.h"

namespace kite {

namespace fs = std::filesystem;

namespace {

// The weak form accepts a path whose last parts do not exist yet, as with a new file. If the file
// system reports an error, "." and ".." are removed from the text alone.
fs::path canonicalOf(const std::string& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::path(path), error);
    if (error) resolved = fs::path(path).lexically_normal();
    return resolved;
}

// Comparing whole parts instead of a text prefix keeps "/data/application" out of "/data/app". The
// folder itself counts as inside, and an empty or relative folder contains nothing.
bool isInside(const fs::path& path, const std::string& folder) {
    if (folder.empty() || folder[0] != '/') return false;
    const fs::path root = canonicalOf(folder);
    auto pathPart = path.begin();
    for (auto rootPart = root.begin(); rootPart != root.end(); ++rootPart, ++pathPart) {
        // A trailing "/" of the folder is an empty last part.
        if (rootPart->empty()) break;
        if (pathPart == path.end() || *pathPart != *rootPart) return false;
    }
    return true;
}

}  // namespace

std::string WriteSandbox::temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

std::string WriteSandbox::resolve(const std::string& path, const std::string& writableFolder) {
    if (path.empty() || path[0] == '/') return path;
    // With no writable folder the path stays relative, which allows() then refuses.
    if (writableFolder.empty()) return path;
    return writableFolder.back() == '/' ? writableFolder + path : writableFolder + "/" + path;
}

bool WriteSandbox::allows(const std::string& path, const std::string& writableFolder) {
    if (path.empty() || path[0] != '/') return false;
    const fs::path resolved = canonicalOf(path);
    return isInside(resolved, writableFolder) || isInside(resolved, temporaryFolder());
}

bool WriteSandbox::check(const std::string& path, const std::string& writableFolder, const char* operation) {
    if (allows(path, writableFolder)) return true;
    log("%s: refused to write %s, outside the writable folder %s and the temporary folder %s", operation,
        path.c_str(), writableFolder.c_str(), temporaryFolder().c_str());
    return false;
}

}  // namespace kite
