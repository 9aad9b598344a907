/*
 * Loads a shared library on the first function lookup: call_once lets open run a single time, so a
 * failed dlopen is logged once and later lookups return null without retrying.
 */
#include "foundation/SystemLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace kite {

void SystemLibrary::open() {
    _handle = dlopen(_fileName, RTLD_NOW | RTLD_LOCAL);
    if (_handle == nullptr) {
        const char* reason = dlerror();
        std::fprintf(stderr, "Modules: %s cannot be loaded (%s); %s\n", _fileName,
                     reason != nullptr ? reason : "not found", _loss);
        std::fflush(stderr);
    }
}

void* SystemLibrary::function(const char* name) {
    std::call_once(_opened, [this] { open(); });
    return _handle != nullptr ? dlsym(_handle, name) : nullptr;
}

}  // namespace kite
