#include "host/gl/DriverModules.h"

#include <dlfcn.h>
#include <link.h>

#include "foundation/Log.h"

namespace kite {

std::set<std::string> DriverModules::loaded() {
    std::set<std::string> paths;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
            }
            return 0;
        },
        &paths);
    return paths;
}

bool DriverModules::isMesaDriver(const std::string& path) {
    return path.find("/dri/") != std::string::npos || path.find("libgallium") != std::string::npos;
}

bool DriverModules::isMesaEgl(const std::string& path) { return path.find("libEGL_mesa") != std::string::npos; }

void DriverModules::keepLoaded(const std::set<std::string>& before, const std::set<std::string>& after) {
    for (const std::string& path : after) {
        // The driver holds its own libraries; pinning those as well, some with thread-local
        // storage, only confuses the leak checker's walk of thread-local blocks.
        if (before.count(path) != 0 || !(isMesaDriver(path) || isMesaEgl(path))) continue;
        // RTLD_NOLOAD only takes another reference to the module already mapped; the
        // handle is never closed, and RTLD_NODELETE keeps it past any dlclose of Mesa's.
        if (dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) == nullptr) {
            kite::log("GLSurface: cannot keep the driver module %s loaded: %s", path.c_str(), dlerror());
        }
    }
}

}  // namespace kite
