#pragma once

#include <cstddef>
#include <cstdint>

namespace kite {

class Mat4;

namespace renderer {

// What the world-matrix pass needs of one node: pointers into its own and its parent's
// pool slots and proxies, all taken natively. The parent entries are null for a root.
// A record is known by its node's world matrix.
struct LevelInfo {
    uint32_t* dirty = nullptr;
    const uint32_t* parentDirty = nullptr;
    const Mat4* parentWorldMat = nullptr;
    const uint8_t* parentRealOpacity = nullptr;
    const Mat4* localMat = nullptr;
    Mat4* worldMat = nullptr;
    const uint8_t* opacity = nullptr;
    uint8_t* realOpacity = nullptr;
    // Where the record's owner keeps the record's place in its level, kept up to date as
    // records move, so a node leaves its level without a search (may be null).
    size_t* place = nullptr;
};

}  // namespace renderer
}  // namespace kite
