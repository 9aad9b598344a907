/*
 * Reports runtime objects to the dispose hook as they go away, and reads whole files into malloc'd
 * memory.
 */
#include "spine/integration/KiteExtension.h"

#include "foundation/Data.h"
#include "foundation/files/FileUtils.h"
#include "spine/integration/SpineHooks.h"
#include "spine/runtime/SpineString.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace spine {

void KiteExtension::_free(void* mem, const char* file, int line) {
    // The hook runs before the memory is released: afterwards the allocator could give the same
    // address to a new object.
    if (ObjectDisposeHook hook = getObjectDisposeHook()) hook(mem);
    DefaultSpineExtension::_free(mem, file, line);
}

void KiteExtension::_forget(void* address, const char*, int) {
    if (ObjectDisposeHook hook = getObjectDisposeHook()) hook(address);
}

// The length is zeroed first, so every early return pairs null with 0.
char* KiteExtension::_readFile(const String& path, int* length) {
    *length = 0;
    if (path.isNull()) return nullptr;
    kite::FileUtils* files = kite::FileUtils::getInstance();
    const kite::Data data = files->getDataFromFile(files->fullPathForFilename(path.buffer()));
    // The length goes out as an int, so larger files are refused.
    if (data.isEmpty() || data.getSize() > INT_MAX) return nullptr;
    const auto size = static_cast<size_t>(data.getSize());
    auto* bytes = static_cast<char*>(std::malloc(size));
    if (bytes == nullptr) return nullptr;
    std::memcpy(bytes, data.getBytes(), size);
    *length = static_cast<int>(size);
    return bytes;
}

SpineExtension* getDefaultExtension() { return new KiteExtension(); }

}  // namespace spine
