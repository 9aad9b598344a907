/*
 * Refuses a name that starts at the root or has a component of exactly two dots, by splitting it
 * at the separators the caller passes.
 */
#include "hot-update/AssetPathGuard.h"

namespace kite {
namespace extension {

bool AssetPathGuard::hasParentComponent(const std::string& path, const char* separators) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(separators, start);
        if (end == std::string::npos) end = path.size();
        // Whole components are compared, so "a/../b" is refused while "a..b/c" passes.
        if (path.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

bool AssetPathGuard::isSafeAssetPath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return false;
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return false;
    return !hasParentComponent(path, "/");
}

bool AssetPathGuard::isSafeEntryName(const std::string& name) {
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return false;
    return !hasParentComponent(name, "/\\");
}

}  // namespace extension
}  // namespace kite
