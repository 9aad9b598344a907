#pragma once

#include <cstdint>
#include <string>

namespace kite {
namespace renderer {

// The one 64-bit string hash that keys attribute, uniform, vertex-element, template,
// pass-property and define names. Every user must call this same function; the values
// never leave the process.
uint64_t hashName(const char* name, size_t length);
inline uint64_t hashName(const std::string& name) { return hashName(name.data(), name.size()); }

// Folds v into a composite key: seed ^ (v + 2654435769 + (seed << 6) + (seed >> 2)).
inline uint64_t combineHash(uint64_t seed, uint64_t v) {
    return seed ^ (v + 2654435769ull + (seed << 6) + (seed >> 2));
}

}  // namespace renderer
}  // namespace kite
