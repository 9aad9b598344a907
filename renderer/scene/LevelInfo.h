#pragma once

#include <cstddef>
#include <cstdint>

namespace kite {

class Mat4;

namespace renderer {

// What the world-matrix pass needs of one node: pointers into its own and its parent's
// pool slots and proxies, all taken natively. The parent entries are null for a root.
// A record is known by its node's world matrix. Where its owner keeps its place in its
// level is held beside it by the passes, out of the line the world pass reads.
// A node fills in the links on its stack; only the passes' lists hold the cache-line
// aligned record, since a stack frame (moved to the heap when the address sanitizer checks
// reads from returned frames) does not promise more than 16 or 32 bytes of alignment.
struct LevelLinks {
    uint32_t* dirty = nullptr;
    const uint32_t* parentDirty = nullptr;
    const Mat4* parentWorldMat = nullptr;
    const uint8_t* parentRealOpacity = nullptr;
    const Mat4* localMat = nullptr;
    Mat4* worldMat = nullptr;
    const uint8_t* opacity = nullptr;
    uint8_t* realOpacity = nullptr;
};
struct alignas(64) LevelInfo : LevelLinks {
    LevelInfo() = default;
    explicit LevelInfo(const LevelLinks& links) : LevelLinks(links) {}
};
// Eight pointers: one cache line a record, which the world pass reads for every node.
// Aligned, so that no record spans two lines.
static_assert(sizeof(LevelInfo) == 64, "a level record fills one cache line");

}  // namespace renderer
}  // namespace kite
