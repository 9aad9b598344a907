/*
 * Serves memory requests from the C heap and reads whole files into a block that passes to the
 * caller. A failed read gives null and length 0.
 */
#include "spine/runtime/SpineExtension.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "spine/runtime/SpineString.h"

namespace spine {

DefaultSpineExtension::DefaultSpineExtension() = default;
DefaultSpineExtension::~DefaultSpineExtension() = default;

// A zero-byte request still gets a distinct block, so callers can tell it from failure.
void* DefaultSpineExtension::_alloc(size_t size, const char*, int) { return ::malloc(size ? size : 1); }

void* DefaultSpineExtension::_calloc(size_t size, const char*, int) { return ::calloc(1, size ? size : 1); }

// A size of zero could make realloc free the block, so one byte is asked for instead.
void* DefaultSpineExtension::_realloc(void* ptr, size_t size, const char*, int) {
    return ::realloc(ptr, size ? size : 1);
}

void DefaultSpineExtension::_free(void* mem, const char*, int) { ::free(mem); }

char* DefaultSpineExtension::_readFile(const String& path, int* length) {
    *length = 0;
    if (!path.buffer()) return nullptr;
    FILE* file = std::fopen(path.buffer(), "rb");
    if (!file) return nullptr;
    char* data = nullptr;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        // An empty file fails this test, so it gives null like a missing one; the upper bound lets
        // the size fit the int length.
        if (size > 0 && size < INT32_MAX && std::fseek(file, 0, SEEK_SET) == 0) {
            data = SpineExtension::alloc<char>((size_t)size, __FILE__, __LINE__);
            if (data && std::fread(data, 1, (size_t)size, file) == (size_t)size) {
                *length = (int)size;
            } else if (data) {
                SpineExtension::free(data, __FILE__, __LINE__);
                data = nullptr;
            }
        }
    }
    std::fclose(file);
    return data;
}

// Weak, so an ordinary definition elsewhere in the program replaces it at link time. Each call
// creates a new object.
__attribute__((weak)) SpineExtension* getDefaultExtension() { return new DefaultSpineExtension(); }

}  // namespace spine
