#pragma once

#include "renderer/scene/BatchMeshBuffer.h"
#include "renderer/scene/WatchedWords.h"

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
// space; anything else stops the record. Sprites whose script marks its writes in their
// flag word (MARKS_WRITES) and that share no memory with another sprite are not compared
// once the record has been reused a few frames: a frame with nothing moved reads their
// flag words and culling masks, and the bytes of those marked as written, which it brings
// to the store itself.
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
    // Frames a record is reused before it relies on the sprites that mark their writes:
    // finding which of them share memory costs a sort, which a record that lives for a
    // frame or two should not pay.
    static constexpr uint32_t kReplaysBeforeTrust = 4;
    // A frame that moved more than this share of a trusting record's sprites compares and
    // writes them all, on both threads, instead of reading the marks and writing the moved.
    static constexpr size_t kMostMovedShare = 8;

    const std::vector<Model>& getModels() const { return _models; }
    uint32_t getRenderOrderCount() const { return _renderOrderCount; }

private:
    // What every frame compares, kept small: the places are read for moved sprites only.
    // A sprite holds when the bytes a walk would put into the batch store are the ones the
    // store holds: its vertices, with the opacity applied the way its record says. No copy
    // of the vertices is kept, so a moved sprite writes only its render data and the store.
    // The copies of its indices lie in an array of their own.
    enum StoreForm : uint8_t {
        // The store holds the vertices as they are.
        SAME_BYTES,
        // A quad of position, uv and colour whose alpha bytes the store holds as the opacity.
        QUAD_ALPHA,
        // Any other opacity: applied to the vertices aside, then compared.
        APPLIED,
    };
    struct SpriteEntry {
        const uint32_t* nodeDirty;
        const int32_t* cullingMask;
        uint32_t* assemblerFlags;
        uint8_t* vertices;
        const uint16_t* indices;
        uint8_t* store;
        int32_t culling;
        uint16_t vertexBytes;
        uint16_t indexBytes;
        uint32_t indexCopyOffset;
        StoreForm form;
        uint8_t opacity;
    };
    // What a moved sprite's rewrite reads of its place, without what only the record needs.
    struct MovedPlace {
        BatchMeshBuffer* buffer;
        const float* world;
        const float* rect;
        size_t page;
        // Where the sprite's quad starts in its page's store.
        uint32_t byteOffset;
        uint32_t stride;
        uint32_t alphaOffset;
        bool hasColor;
        bool withOpacity;
        bool opacitySet;
        bool premultiplied;
        uint8_t opacity;
    };

    static StoreForm storeFormOf(const SpritePlace& place, uint32_t vertexBytes);
    // The most vertex bytes of a sprite compared through a copy with its opacity applied;
    // a larger one ends the record.
    static constexpr size_t kMaxAppliedBytes = 256;
    bool nodesHold() const;
    bool replayBytes(MatrixPasses* passes);
    bool spritesHold() const { return rangeHolds(0, _sprites.size()); }
    // The store holds what a walk would write there from the sprite's vertices now.
    bool storeHolds(size_t i) const;
    // The sprite's opacity put onto its quad as the walk puts it onto the store's copy.
    static void applyOpacity(const MovedPlace& place, uint8_t* quad);
    bool rangeHolds(size_t begin, size_t end) const;
    bool spritesHoldSplit(MatrixPasses* passes) const;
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
    // The sprite's bytes written where the walk would write them; the page is the caller's
    // to mark.
    void rewrite(const SpriteEntry& sprite, const MovedPlace& place);
    // True when no sprite's vertices share a byte with anything else a replay reads or writes.
    bool writesDisjoint() const;
    void sortSpans() const;
    // The store's copy of the sprite given the opacity the walk would give it.
    static void applyStoreOpacity(const MovedPlace& place, uint8_t* store);

    // Splits the sprites into those read through their marks and those compared.
    void sortOutMarkedSprites();
    // Each sprite's share of memory with another: set where any byte of its vertices or
    // indices is also another sprite's.
    void findSharedSprites();
    // The frame with nothing or a few sprites moved, when some sprites mark their writes:
    // the marked ones written since are brought to the store where they hold otherwise,
    // and those of moved nodes written again. A large record's flag words are read in
    // halves on both threads.
    bool markedFrameHolds(MatrixPasses* passes);
    // The sprites of moved nodes into _movedSprites; false when there are too many.
    bool findFewMoved();
    // The blocking bits of the marked sprites' flag words from begin to end; those whose
    // word tells of a write, or no longer promises to, are added to written.
    uint32_t readMarks(size_t begin, size_t end, std::vector<uint32_t>* written) const;
    // The sprites compared hold, or belong to a moved node and are written again.
    bool unmarkedSpritesHold(BatchMeshBuffer** buffer);
    // The sprites found written, brought to the store as the walk would write them; false
    // when one of them needs the walk.
    bool writeMarkedSprites(BatchMeshBuffer** buffer);
    // One of them; buffer is the one the sprites written so far went to.
    bool writeMarkedSprite(uint32_t sprite, BatchMeshBuffer** buffer);
    bool rewriteMovedMarkedSprites(BatchMeshBuffer** buffer);
    // The sprite of a moved node written again, when it lies in buffer (taken by the first).
    bool rewriteMoved(uint32_t sprite, BatchMeshBuffer** buffer);
    // The writes of one frame go to one buffer: pages of one buffer are sent in their
    // order, and across buffers the walk interleaves them.
    static bool inBuffer(const MovedPlace& place, BatchMeshBuffer** buffer);
    enum Trust : uint8_t { NOT_YET, MARKS, NO_MARKS };
    Trust _trust = NOT_YET;
    // Whether the last replay failed on the sprites' bytes once the structure held.
    bool _onlyBytesChanged = false;
    uint32_t _replays = 0;
    // A sprite that marks its writes and shares no byte of its vertices or indices with
    // another sprite: while its flag word says nothing was written, its bytes hold. Its
    // flag word and its index among the sprites, each in an array of their own, so that a
    // frame reads only the pointers.
    std::vector<uint32_t*> _markedFlags;
    std::vector<uint32_t> _markedSprites;
    std::vector<uint32_t> _unmarked;
    // Per sprite: 1 where it is read through its marks.
    std::vector<uint8_t> _marks;
    // Each sprite's node's flag word, for the sprites of moved nodes.
    WatchedWords _spriteNodeWords;
    std::vector<uint32_t> _movedSprites;
    // The marked sprites found written, by the half of the record that read them.
    std::vector<uint32_t> _written[2];
    std::vector<uint8_t> _shared;
    // Memory of one sprite that a replay reads or writes.
    struct Span {
        uintptr_t start;
        uintptr_t end;
        uint32_t sprite;
        bool written;
    };

    bool _recording = false;
    bool _valid = false;
    const NodeProxy* _root = nullptr;
    uint64_t _revision = 0;
    uint32_t _renderOrderCount = 0;
    // Each walked node's flag word.
    WatchedWords _nodeWords;
    // Each sprite's culling mask, as words.
    WatchedWords _cullingMasks;
    // Whether the last structure check saw a node whose world matrix changed this frame.
    mutable bool _moved = false;
    std::vector<SpriteEntry> _sprites;
    std::vector<MovedPlace> _places;
    std::vector<Model> _models;
    // Each sprite's index bytes, as the walk copied them.
    std::vector<uint8_t> _indexCopies;
    // Whether the sprites of moved nodes may be written in halves on two threads.
    enum Disjoint : int { UNKNOWN, YES, NO };
    Disjoint _disjoint = NO;
    std::vector<size_t> _halfPages[2];
    mutable std::vector<Span> _spans;
};

}  // namespace renderer
}  // namespace kite
