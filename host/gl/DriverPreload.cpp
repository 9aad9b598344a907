#include "host/gl/DriverPreload.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <utility>

#include "foundation/StringUtils.h"
#include "host/gl/DriverModules.h"

namespace kite {

namespace {

using FileId = std::pair<dev_t, ino_t>;

// One path for each distinct file among the folder's entries that `matches` accepts.
// Plain libc: this runs before the first frame, and the first calls into the C++
// library's file system functions cost more to bind than the folder costs to read.
template <typename Matches>
std::map<FileId, std::string> distinctFiles(const std::string& folder, Matches matches) {
    std::map<FileId, std::string> files;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return files;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (!matches(name) || fstatat(dirfd(listing), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        // The smallest name wins, whatever order the folder lists them in.
        const std::string path = folder + "/" + name;
        auto inserted = files.emplace(FileId(info.st_dev, info.st_ino), path);
        if (!inserted.second && path < inserted.first->second) inserted.first->second = path;
    }
    closedir(listing);
    return files;
}

std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Replacing malloc or symbol lookup for the whole process only works when every library
// binds through the process's list: the sanitizers refuse a library opened otherwise.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KITE_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KITE_SANITIZED_BUILD 1
#endif
#endif

bool interposersPresent() {
#if defined(KITE_SANITIZED_BUILD)
    return true;
#else
    const char* preload = getenv("LD_PRELOAD");
    return preload != nullptr && *preload != '\0';
#endif
}

}  // namespace

std::string DriverPreload::mesaVendorModule(const std::set<std::string>& loadedModules) {
    std::string mesa;
    for (const std::string& path : loadedModules) {
        const std::string name = fileName(path);
        // Vendor libraries of the EGL dispatcher are "libEGL_<vendor>.so"; with another
        // vendor present, that vendor may serve the display, and Mesa's driver stays unused.
        if (name.rfind("libEGL_", 0) != 0) continue;
        if (name.rfind("libEGL_mesa.so", 0) != 0) return std::string();
        mesa = path;
    }
    return mesa;
}

std::string DriverPreload::findDriverModule(const std::string& vendorModulePath) {
    const size_t slash = vendorModulePath.rfind('/');
    if (slash == std::string::npos) return std::string();
    const std::string folder = vendorModulePath.substr(0, slash);
    // Since Mesa 24.1 the drivers are one library the names in "dri" only lead to.
    auto gallium = distinctFiles(folder, [](const std::string& name) {
        return name.rfind("libgallium", 0) == 0 && name.find(".so") != std::string::npos;
    });
    if (gallium.empty()) {
        gallium = distinctFiles(folder + "/dri", [](const std::string& name) { return endsWith(name, "_dri.so"); });
    }
    return gallium.size() == 1 ? gallium.begin()->second : std::string();
}

void DriverPreload::openAhead(const std::set<std::string>& loadedModules) {
    if (interposersPresent() || getenv("LIBGL_DRIVERS_PATH") != nullptr) return;
    for (const std::string& path : loadedModules) {
        if (DriverModules::isMesaDriver(path)) return;
    }
    const std::string vendor = mesaVendorModule(loadedModules);
    if (vendor.empty()) return;
    const std::string driver = findDriverModule(vendor);
    if (driver.empty()) return;
    // The handle is never closed: the driver stays for the process's life in any case.
    // A failure here is Mesa's to report when it opens the driver itself.
    dlopen(driver.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
}

}  // namespace kite
