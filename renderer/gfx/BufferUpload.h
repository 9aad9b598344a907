#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>

namespace kite {
namespace renderer {

// Writes n bytes at byteOffset into the buffer bound at target. With allocate set, the
// store is first (re)made at storeBytes; GL then reads only the n bytes given, never
// storeBytes from data, so short data cannot be over-read.
void uploadBufferBytes(GLenum target, bool allocate, uint32_t storeBytes, uint32_t byteOffset, const void* data,
                       size_t n, GLenum usage);

// Whether a write of n bytes at byteOffset ends beyond storeBytes (without overflow).
inline bool exceedsStore(uint32_t byteOffset, size_t n, uint32_t storeBytes) {
    return static_cast<uint64_t>(byteOffset) + n > storeBytes;
}

}  // namespace renderer
}  // namespace kite
