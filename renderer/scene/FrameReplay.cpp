#include "renderer/scene/FrameReplay.h"

#include "renderer/scene/AssemblerBase.h"
#include "renderer/scene/NodeFlags.h"
#include "renderer/scene/SameBytes.h"
#include "renderer/scene/SceneRevision.h"

#include <cstring>

namespace kite {
namespace renderer {

const uint32_t FrameReplay::kWatchedNodeBits = NodeFlags::RENDER | NodeFlags::POST_RENDER | NodeFlags::CHILDREN_ORDER |
                                               NodeFlags::WORLD_MATRIX_CHANGED | NodeFlags::OPACITY_CHANGED;
const uint32_t FrameReplay::kBlockingNodeBits =
    NodeFlags::CHILDREN_ORDER | NodeFlags::WORLD_MATRIX_CHANGED | NodeFlags::OPACITY_CHANGED;

namespace {
constexpr uint32_t kSpriteBlockingBits = AssemblerBase::REAPPLY_OPACITY | AssemblerBase::REBUILD_VERTICES;
}  // namespace

void FrameReplay::begin(const NodeProxy* root) {
    _valid = false;
    _recording = true;
    _root = root;
    _nodes.clear();
    _sprites.clear();
    _models.clear();
    _copies.clear();
}

void FrameReplay::noteNode(const uint32_t* dirty) {
    const uint32_t bits = *dirty & kWatchedNodeBits;
    if ((bits & kBlockingNodeBits) != 0) {
        stop();
        return;
    }
    _nodes.push_back({dirty, bits});
}

void FrameReplay::noteSprite(const int32_t* cullingMask, const uint32_t* assemblerFlags, const uint8_t* vertices,
                             uint32_t vertexBytes, const uint16_t* indices, uint32_t indexCount) {
    if (cullingMask == nullptr) {
        stop();
        return;
    }
    const uint32_t indexBytes = indexCount * static_cast<uint32_t>(sizeof(uint16_t));
    const auto offset = static_cast<uint32_t>(_copies.size());
    _sprites.push_back({cullingMask, assemblerFlags, vertices, indices, *cullingMask, vertexBytes, indexBytes, offset});
    _copies.insert(_copies.end(), vertices, vertices + vertexBytes);
    const auto* indexBytesStart = reinterpret_cast<const uint8_t*>(indices);
    _copies.insert(_copies.end(), indexBytesStart, indexBytesStart + indexBytes);
}

void FrameReplay::finish(uint32_t renderOrderCount) {
    // A sprite whose render data changed after it was copied (another sprite of the
    // same data rebuilt it later in the walk) would batch other bytes next frame.
    _valid = _recording && spritesHold();
    _recording = false;
    _revision = SceneRevision::current();
    _renderOrderCount = renderOrderCount;
}

bool FrameReplay::matches(const NodeProxy* root) const {
    return _valid && root == _root && _revision == SceneRevision::current() && nodesHold() && spritesHold();
}

bool FrameReplay::nodesHold() const {
    uint32_t difference = 0;
    for (const NodeEntry& node : _nodes) difference |= (*node.dirty & kWatchedNodeBits) ^ node.bits;
    return difference == 0;
}

bool FrameReplay::spritesHold() const {
    // One pass without early exits, the bytes of sprites further on asked for ahead:
    // the sprites' memory lies wherever script put it, and the misses overlap this way.
    constexpr size_t kAhead = 16;
    const uint8_t* copies = _copies.data();
    const size_t count = _sprites.size();
    uint64_t difference = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            const SpriteEntry& later = _sprites[i + kAhead];
            __builtin_prefetch(later.vertices);
            __builtin_prefetch(later.vertices + 64);
            __builtin_prefetch(later.indices);
            __builtin_prefetch(later.assemblerFlags);
        }
        const SpriteEntry& sprite = _sprites[i];
        const uint32_t flags = sprite.assemblerFlags != nullptr ? *sprite.assemblerFlags : 0;
        difference |= static_cast<uint32_t>(*sprite.cullingMask ^ sprite.culling) | (flags & kSpriteBlockingBits);
        const uint8_t* copy = copies + sprite.copyOffset;
        difference |= sameBytes(copy, sprite.vertices, sprite.vertexBytes) ? 0 : 1;
        difference |= sameBytes(copy + sprite.vertexBytes, reinterpret_cast<const uint8_t*>(sprite.indices),
                                sprite.indexBytes)
                           ? 0
                           : 1;
    }
    return difference == 0;
}

}  // namespace renderer
}  // namespace kite
