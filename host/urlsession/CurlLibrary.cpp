#include "host/urlsession/CurlLibrary.h"

#include <dlfcn.h>

#include "host/app/SystemLog.h"

namespace kite {
namespace host {

namespace {

constexpr const char* kLibrary = "libcurl.so.4";

void* openLibrary() {
    // Kept local: the runtime's own definitions of the curl functions stay the ones it calls.
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        systemLog("Modules: %s cannot be loaded (%s); no URL can be fetched", kLibrary,
                  reason != nullptr ? reason : "not found");
    }
    return handle;
}

}  // namespace

void* CurlLibrary::function(const char* name) {
    static void* const handle = openLibrary();
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

}  // namespace host
}  // namespace kite
