#pragma once

#include "renderer/scene/BatchMeshBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kite {
namespace renderer {

class EffectBase;
class MatrixPasses;
class NodeProxy;
class SimpleSprite2D;

// What a frame of plain sprites read outside the native objects, kept so that the next
// frame can tell in one flat pass whether it would batch the same draws: each walked
// node's flag word, and each sprite's culling mask, flag word, vertex and index bytes and
// where the walk put it. A sprite whose node moved since is written again where it was;
// any other sprite must hold the bytes it had. Changes made through native calls are seen
// through SceneRevision instead. A frame is recorded only when every node it walks is
// rendered (not visited) and every assembler is a plain SimpleSprite2D drawn in world
// space; anything else stops the record.
class FrameReplay {
public:
    // Bits of a node's flag word that the walk reads; a frame is recorded only while the
    // opacity-changed and reorder bits are clear.
    static const uint32_t kWatchedNodeBits;
    static const uint32_t kBlockingNodeBits;

    struct Model {
        EffectBase* effect;
        int32_t cullingMask;
    };

    void begin(const NodeProxy* root);
    void stop() { _recording = false; }
    // Forgets the last record: the next frame walks the tree.
    void forget() {
        _recording = false;
        _valid = false;
    }
    bool isRecording() const { return _recording; }

    void noteNode(const uint32_t* dirty);
    // Where the walk put one sprite, and what of it the walk read.
    // A moved sprite is written from these alone, without the walk's pointer chase.
    struct SpritePlace {
        NodeProxy* node = nullptr;
        SimpleSprite2D* assembler = nullptr;
        BatchMeshBuffer* buffer = nullptr;
        size_t page = 0;
        BatchMeshBuffer::OffsetInfo offset;
        uint8_t* store = nullptr;
        const float* world = nullptr;
        const float* rect = nullptr;
        uint32_t stride = 0;
        uint32_t alphaOffset = 0;
        bool hasColor = false;
        // The record's opacity as the walk applied it.
        bool withOpacity = false;
        bool opacitySet = false;
        bool premultiplied = false;
        uint8_t opacity = 255;
    };
    void noteSprite(const SpritePlace& place, uint8_t* vertices, uint32_t vertexBytes, const uint16_t* indices,
                    uint32_t indexCount);
    void noteModel(EffectBase* effect, int32_t cullingMask) { _models.push_back({effect, cullingMask}); }
    // The record holds once the frame ended without a stop.
    void finish(uint32_t renderOrderCount);

    // True when a walk of root now would batch exactly the bytes the recorded one batched.
    bool matches(const NodeProxy* root) const;
    // True when a walk of root now would make the recorded batches, its sprites aside.
    bool structureHolds(const NodeProxy* root) const;
    // Once the structure holds: true when every sprite holds its bytes or belongs to a
    // moved node (its world matrix changed this frame), whose sprites are then written
    // again where the recorded walk put them, all in one buffer; false when a walk is
    // needed, which then writes the same bytes over what was written for the sprites
    // before the one that did not hold. With passes given, a large record is compared,
    // and its moved sprites written, in halves on both of their threads (the writes only
    // while no sprite's vertices share memory with anything another sprite's replay reads).
    bool replaySprites(MatrixPasses* passes = nullptr);

    // Records of more sprites than this are replayed on both threads.
    static constexpr size_t kSplitSprites = 2047;

    const std::vector<Model>& getModels() const { return _models; }
    uint32_t getRenderOrderCount() const { return _renderOrderCount; }

private:
    struct NodeEntry {
        const uint32_t* dirty;
        uint32_t bits;
    };
    // What every frame compares, kept small: the places are read for moved sprites only.
    // The copies of a sprite's vertices and of its indices lie in arrays of their own, so
    // that a frame of moved sprites, which compares only the indices, reads no vertex copy.
    struct SpriteEntry {
        const uint32_t* nodeDirty;
        const int32_t* cullingMask;
        const uint32_t* assemblerFlags;
        uint8_t* vertices;
        const uint16_t* indices;
        int32_t culling;
        uint16_t vertexBytes;
        uint16_t indexBytes;
        uint32_t copyOffset;
        uint32_t indexCopyOffset;
    };
    // What a moved sprite's rewrite reads of its place, without what only the record needs.
    struct MovedPlace {
        BatchMeshBuffer* buffer;
        uint8_t* store;
        const float* world;
        const float* rect;
        size_t page;
        uint32_t stride;
        uint32_t alphaOffset;
        bool hasColor;
        bool withOpacity;
        bool opacitySet;
        bool premultiplied;
        uint8_t opacity;
    };

    bool nodesHold() const;
    bool copiesHold() const { return rangeHolds(0, _sprites.size()); }
    bool rangeHolds(size_t begin, size_t end) const;
    bool copiesHoldSplit(MatrixPasses* passes) const;
    // The culling mask, flags and indices the walk read are unchanged.
    bool readsHold(const SpriteEntry& sprite) const;
    // What a run over some of the sprites of moved nodes found: the buffer they were written
    // to, and the pages written when their marking is left to the caller (else null).
    struct MovedRange {
        BatchMeshBuffer* buffer = nullptr;
        bool holds = true;
        std::vector<size_t>* pages = nullptr;
    };
    void replayRange(size_t begin, size_t end, MovedRange* range);
    bool replaySplit(MatrixPasses* passes);
    // The sprite's bytes written where the walk would write them, and into its copy; the
    // page is the caller's to mark.
    void rewrite(const SpriteEntry& sprite, const MovedPlace& place, uint8_t* copy);
    // True when no sprite's vertices share a byte with anything else a replay reads or writes.
    bool writesDisjoint() const;
    struct Span {
        uintptr_t start;
        uintptr_t end;
        bool written;
    };

    bool _recording = false;
    bool _valid = false;
    const NodeProxy* _root = nullptr;
    uint64_t _revision = 0;
    uint32_t _renderOrderCount = 0;
    std::vector<NodeEntry> _nodes;
    // Whether the last structure check saw a node whose world matrix changed this frame.
    mutable bool _moved = false;
    std::vector<SpriteEntry> _sprites;
    std::vector<MovedPlace> _places;
    std::vector<Model> _models;
    // Each sprite's vertex bytes, and apart from them its index bytes, as the walk copied them.
    std::vector<uint8_t> _copies;
    std::vector<uint8_t> _indexCopies;
    // Whether the sprites of moved nodes may be written in halves on two threads.
    enum Disjoint : int { UNKNOWN, YES, NO };
    Disjoint _disjoint = NO;
    std::vector<size_t> _halfPages[2];
    mutable std::vector<Span> _spans;
};

}  // namespace renderer
}  // namespace kite
