#include "renderer/gfx/NameHash.h"

namespace kite {
namespace renderer {

// FNV-1a: cheap, well spread for short identifiers, and stable across runs.
uint64_t hashName(const char* name, size_t length) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(name[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace renderer
}  // namespace kite
