/*
 * Opens a system library on the first function lookup and resolves names in it. When the open
 * fails, one line is logged and this and later lookups give null.
 */
#include "host/app/SystemLibrary.h"

#include <dlfcn.h>

#include "host/app/SystemLog.h"

namespace kite {
namespace host {

void SystemLibrary::open() {
    _handle = dlopen(_fileName, RTLD_NOW | RTLD_LOCAL);
    if (_handle == nullptr) {
        const char* reason = dlerror();
        systemLog("Modules: %s cannot be loaded (%s); %s", _fileName, reason != nullptr ? reason : "not found", _loss);
    }
}

void* SystemLibrary::function(const char* name) {
    std::call_once(_opened, [this] { open(); });
    return _handle != nullptr ? dlsym(_handle, name) : nullptr;
}

}  // namespace host
}  // namespace kite
