#pragma once

#include <string>

namespace kite {
namespace extension {

// Paths in manifests and packages come from the network: only names that stay inside
// the folder they are joined to may reach the file system.
class AssetPathGuard {
public:
    // A manifest asset path: relative, without a ".." component, a backslash or a NUL.
    static bool isSafeAssetPath(const std::string& path);
    // A zip entry name: relative, without a ".." component between "/" or "\" separators.
    static bool isSafeEntryName(const std::string& name);

private:
    static bool hasParentComponent(const std::string& path, const char* separators);
};

}  // namespace extension
}  // namespace kite
