#include "renderer/scene/FrameReplay.h"

#include "renderer/scene/AssemblerBase.h"
#include "renderer/scene/MatrixPasses.h"
#include "renderer/scene/NodeFlags.h"
#include "renderer/scene/NodeProxy.h"
#include "renderer/scene/SameBytes.h"
#include "renderer/scene/SceneRevision.h"
#include "renderer/scene/SimpleSprite2D.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kite {
namespace renderer {

const uint32_t FrameReplay::kWatchedNodeBits = NodeFlags::RENDER | NodeFlags::POST_RENDER | NodeFlags::CHILDREN_ORDER |
                                               NodeFlags::WORLD_MATRIX_CHANGED | NodeFlags::OPACITY_CHANGED;
const uint32_t FrameReplay::kBlockingNodeBits = NodeFlags::CHILDREN_ORDER | NodeFlags::OPACITY_CHANGED;

namespace {
constexpr uint32_t kSpriteBlockingBits = AssemblerBase::REAPPLY_OPACITY | AssemblerBase::REBUILD_VERTICES;
// A moved node's walk differs from the recorded one only in the bytes of its sprites.
constexpr uint32_t kComparedNodeBits = NodeFlags::RENDER | NodeFlags::POST_RENDER | NodeFlags::CHILDREN_ORDER |
                                       NodeFlags::OPACITY_CHANGED;

// The halves of count sprites that one call of a split job runs: the one its thread
// index names, or both when there is no worker (-1).
template <typename Run>
void forHalves(int threadIndex, size_t count, const Run& run) {
    const size_t half = count / 2;
    if (threadIndex != 1) run(0, half, 0);
    if (threadIndex != 0) run(half, count, 1);
}

// The plain quad of position, uv and colour: four vertices of 20 bytes, each with its
// alpha byte last.
constexpr uint32_t kQuadStride = 20;
constexpr uint32_t kQuadAlphaOffset = 19;
constexpr size_t kQuadBytes = SimpleSprite2D::kVertices * kQuadStride;
constexpr size_t kQuadWords = kQuadBytes / 8;
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the alpha masks name bytes of little-endian words");

struct QuadAlphaMasks {
    uint64_t words[kQuadWords] = {};
    constexpr QuadAlphaMasks() {
        for (uint32_t v = 0; v < SimpleSprite2D::kVertices; ++v) {
            const uint32_t at = v * kQuadStride + kQuadAlphaOffset;
            words[at / 8] |= uint64_t{0xFF} << (8 * (at % 8));
        }
    }
};
constexpr QuadAlphaMasks kQuadAlphaMasks;

// True when store holds the quad's vertices with every alpha byte taken as the opacity,
// as the walk writes them: without writing the quad aside, sixteen bytes at a time where
// the processor has them, else a word at a time.
inline bool sameQuadWithAlpha(const uint8_t* vertices, const uint8_t* store, uint8_t opacity) {
#if defined(__SSE2__)
    static_assert(kQuadBytes % 16 == 0, "the quad is compared in lanes of sixteen bytes");
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(opacity));
    __m128i difference = _mm_setzero_si128();
#pragma GCC unroll 8
    for (size_t lane = 0; lane < kQuadBytes / 16; ++lane) {
        const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kQuadAlphaMasks.words + 2 * lane));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(vertices + 16 * lane));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(store + 16 * lane));
        const __m128i expected = _mm_or_si128(_mm_andnot_si128(mask, v), _mm_and_si128(alpha, mask));
        difference = _mm_or_si128(difference, _mm_xor_si128(expected, s));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(difference, _mm_setzero_si128())) == 0xFFFF;
#else
    const uint64_t alpha = uint64_t{0x0101010101010101} * opacity;
    uint64_t difference = 0;
    // Unrolled, each word's mask becomes a constant of the code rather than a load.
#pragma GCC unroll 16
    for (size_t w = 0; w < kQuadWords; ++w) {
        uint64_t v, s;
        std::memcpy(&v, vertices + 8 * w, 8);
        std::memcpy(&s, store + 8 * w, 8);
        const uint64_t mask = kQuadAlphaMasks.words[w];
        difference |= ((v & ~mask) | (alpha & mask)) ^ s;
    }
    return difference == 0;
#endif
}

}  // namespace

FrameReplay::StoreForm FrameReplay::storeFormOf(const SpritePlace& place, uint32_t vertexBytes) {
    const bool applied = place.withOpacity &&
                         Assembler::opacityApplies(place.opacitySet, place.hasColor, place.alphaOffset, place.stride);
    if (!applied) return SAME_BYTES;
    if (!place.premultiplied && vertexBytes == kQuadBytes && place.stride == kQuadStride &&
        place.alphaOffset == kQuadAlphaOffset) {
        return QUAD_ALPHA;
    }
    return APPLIED;
}

void FrameReplay::begin(const NodeProxy* root) {
    // A walk that follows a frame whose sprites' bytes alone changed records the same tree
    // again: the frames the last record was reused for still count towards the marks.
    if (!_onlyBytesChanged) _replays = 0;
    _onlyBytesChanged = false;
    _valid = false;
    _recording = true;
    _root = root;
    _nodeWords.clear();
    _cullingMasks.clear();
    _spriteNodeWords.clear();
    _sprites.clear();
    _places.clear();
    _models.clear();
    _indexCopies.clear();
}

void FrameReplay::noteNode(const uint32_t* dirty) {
    const uint32_t bits = *dirty & kWatchedNodeBits;
    if ((bits & kBlockingNodeBits) != 0) {
        stop();
        return;
    }
    _nodeWords.add(dirty, bits);
}

void FrameReplay::noteSprite(const SpritePlace& place, uint8_t* vertices, uint32_t vertexBytes,
                             const uint16_t* indices, uint32_t indexCount) {
    const int32_t* cullingMask = place.node->getCullingMaskElement();
    const uint32_t indexBytes = indexCount * static_cast<uint32_t>(sizeof(uint16_t));
    if (cullingMask == nullptr || vertexBytes > UINT16_MAX || indexBytes > UINT16_MAX) {
        stop();
        return;
    }
    const StoreForm form = storeFormOf(place, vertexBytes);
    // A premultiplied colour is scaled from the three bytes before the alpha byte.
    if (form == APPLIED && (vertexBytes > kMaxAppliedBytes || (place.premultiplied && place.alphaOffset < 3))) {
        stop();
        return;
    }
    const auto indexOffset = static_cast<uint32_t>(_indexCopies.size());
    _cullingMasks.add(reinterpret_cast<const uint32_t*>(cullingMask), static_cast<uint32_t>(*cullingMask));
    _spriteNodeWords.add(place.node->getDirtyFlags(), *place.node->getDirtyFlags());
    _sprites.push_back({place.node->getDirtyFlags(), cullingMask, place.assembler->getDirtyFlags(), vertices, indices,
                        place.store, *cullingMask, static_cast<uint16_t>(vertexBytes),
                        static_cast<uint16_t>(indexBytes), indexOffset, form, place.opacity});
    _places.push_back({place.buffer, place.world, place.rect, place.page, place.offset.byteOffset, place.stride,
                       place.alphaOffset, place.hasColor, place.withOpacity, place.opacitySet, place.premultiplied,
                       place.opacity});
    const auto* indexBytesStart = reinterpret_cast<const uint8_t*>(indices);
    _indexCopies.insert(_indexCopies.end(), indexBytesStart, indexBytesStart + indexBytes);
}

void FrameReplay::finish(uint32_t renderOrderCount) {
    // A page's store may have grown, and moved, after a sprite of it was noted: the places
    // are taken again from the pages as the walk left them, which stay where they are until
    // the next walk.
    for (size_t i = 0; _recording && i < _sprites.size(); ++i) {
        const MovedPlace& place = _places[i];
        uint8_t* store = place.buffer->getPageVertexBytes(place.page) + place.byteOffset;
        _sprites[i].store = store;
    }
    // A sprite whose render data changed after it was copied (another sprite of the
    // same data rebuilt it later in the walk) would batch other bytes next frame.
    _valid = _recording && spritesHold();
    _recording = false;
    // Whether the halves may write at the same time is worked out at the first frame that
    // would write them: a record that is never replayed with moved nodes never pays for it.
    _disjoint = _valid && _sprites.size() > kSplitSprites ? UNKNOWN : NO;
    if (_disjoint == UNKNOWN) {
        size_t pages = 1;
        for (size_t i = 1; i < _places.size(); ++i) pages += _places[i].page != _places[i - 1].page ? 1 : 0;
        for (std::vector<size_t>& half : _halfPages) half.reserve(pages);
    }
    // Room for what finding the marked sprites needs, taken while the walk allocates anyway.
    _trust = NOT_YET;
    if (_valid) {
        _markedFlags.reserve(_sprites.size());
        _markedSprites.reserve(_sprites.size());
        _unmarked.reserve(_sprites.size());
        _marks.reserve(_sprites.size());
        _movedSprites.reserve(_sprites.size() / kMostMovedShare);
        _written[0].reserve(_sprites.size());
        _written[1].reserve(_sprites.size() - _sprites.size() / 2);
        _spans.reserve(2 * _sprites.size());
        _shared.reserve(_sprites.size());
    }
    _revision = SceneRevision::current();
    _renderOrderCount = renderOrderCount;
}

bool FrameReplay::matches(const NodeProxy* root) const { return structureHolds(root) && spritesHold(); }

bool FrameReplay::structureHolds(const NodeProxy* root) const {
    return _valid && root == _root && _revision == SceneRevision::current() && nodesHold();
}

bool FrameReplay::nodesHold() const {
    uint32_t seen = 0;
    const uint32_t difference = _nodeWords.difference(kComparedNodeBits, &seen);
    _moved = (seen & NodeFlags::WORLD_MATRIX_CHANGED) != 0;
    return difference == 0;
}

void FrameReplay::applyOpacity(const MovedPlace& place, uint8_t* quad) {
    // The record the walk would hand the assembler for this sprite's opacity.
    Assembler::IARenderData record;
    record.opacitySet = place.opacitySet;
    record.premultiplied = place.premultiplied;
    record.opacity = place.opacity;
    Assembler::applyOpacityTo(record, place.hasColor, place.alphaOffset, quad, SimpleSprite2D::kVertices,
                              place.stride);
}

inline bool FrameReplay::storeHolds(size_t i) const {
    const SpriteEntry& sprite = _sprites[i];
    if (sprite.form == SAME_BYTES) return sameSpriteBytes(sprite.store, sprite.vertices, sprite.vertexBytes);
    if (sprite.form == QUAD_ALPHA) return sameQuadWithAlpha(sprite.vertices, sprite.store, sprite.opacity);
    const MovedPlace& place = _places[i];
    uint8_t quad[kMaxAppliedBytes];
    std::memcpy(quad, sprite.vertices, sprite.vertexBytes);
    applyOpacity(place, quad);
    return sameBytes(quad, sprite.store, sprite.vertexBytes);
}

inline bool FrameReplay::readsHold(const SpriteEntry& sprite) const {
    const uint32_t flags = sprite.assemblerFlags != nullptr ? *sprite.assemblerFlags : 0;
    const uint8_t* indexCopy = _indexCopies.data() + sprite.indexCopyOffset;
    return *sprite.cullingMask == sprite.culling && (flags & kSpriteBlockingBits) == 0 &&
           sameSpriteBytes(indexCopy, reinterpret_cast<const uint8_t*>(sprite.indices), sprite.indexBytes);
}

bool FrameReplay::rangeHolds(size_t begin, size_t end) const {
    // Without early exits, the bytes of sprites further on asked for ahead: the sprites'
    // memory lies wherever script put it, and the misses overlap this way.
    constexpr size_t kAhead = 16;
    bool holds = true;
    for (size_t i = begin; i < end; ++i) {
        if (i + kAhead < end) {
            const SpriteEntry& later = _sprites[i + kAhead];
            __builtin_prefetch(later.vertices);
            __builtin_prefetch(later.vertices + 64);
            __builtin_prefetch(later.indices);
            __builtin_prefetch(later.assemblerFlags);
        }
        holds &= readsHold(_sprites[i]) & storeHolds(i);
    }
    return holds;
}

bool FrameReplay::spritesHoldSplit(MatrixPasses* passes) const {
    // Only reads: the halves are compared at the same time, each thread waiting on its own
    // sprites' misses.
    struct Halves {
        const FrameReplay* replay;
        bool holds[2];
    } halves{this, {true, true}};
    passes->runSplit(
        [](void* context, int threadIndex) {
            auto* h = static_cast<Halves*>(context);
            forHalves(threadIndex, h->replay->_sprites.size(), [h](size_t begin, size_t end, int half) {
                h->holds[half] = h->replay->rangeHolds(begin, end);
            });
        },
        &halves);
    return halves.holds[0] && halves.holds[1];
}

bool FrameReplay::replaySprites(MatrixPasses* passes) {
    _onlyBytesChanged = !replayBytes(passes);
    return !_onlyBytesChanged;
}

bool FrameReplay::replayBytes(MatrixPasses* passes) {
    if (_trust == NOT_YET && ++_replays >= kReplaysBeforeTrust) sortOutMarkedSprites();
    if (_trust == MARKS && findFewMoved()) return markedFrameHolds(passes);
    if (!_moved) {
        if (passes != nullptr && passes->hasWorker() && _sprites.size() > kSplitSprites) return spritesHoldSplit(passes);
        return spritesHold();
    }
    if (passes != nullptr && passes->hasWorker() && _disjoint != NO) {
        if (_disjoint == UNKNOWN) _disjoint = writesDisjoint() ? YES : NO;
        if (_disjoint == YES) return replaySplit(passes);
    }
    MovedRange range;
    replayRange(0, _sprites.size(), &range);
    return range.holds;
}

bool FrameReplay::replaySplit(MatrixPasses* passes) {
    // The halves write only their own sprites' memory, which no other sprite reads (the
    // record checked that), so they run at the same time. A half that meets a sprite that
    // does not hold stops there; what the other half wrote past it is what the walk that
    // follows writes too, and every page written is marked for upload either way.
    struct Halves {
        FrameReplay* replay;
        MovedRange ranges[2];
    } halves{this, {}};
    for (int h = 0; h < 2; ++h) {
        _halfPages[h].clear();
        halves.ranges[h].pages = &_halfPages[h];
    }
    passes->runSplit(
        [](void* context, int threadIndex) {
            auto* h = static_cast<Halves*>(context);
            forHalves(threadIndex, h->replay->_sprites.size(), [h](size_t begin, size_t end, int half) {
                h->replay->replayRange(begin, end, &h->ranges[half]);
            });
        },
        &halves);
    bool holds = true;
    for (const MovedRange& range : halves.ranges) {
        for (size_t page : *range.pages) range.buffer->markPageVerticesChanged(page);
        holds = holds && range.holds;
    }
    BatchMeshBuffer* first = halves.ranges[0].buffer;
    BatchMeshBuffer* second = halves.ranges[1].buffer;
    return holds && (first == nullptr || second == nullptr || first == second);
}

void FrameReplay::replayRange(size_t begin, size_t end, MovedRange* range) {
    // The sprites' memory lies wherever script put it: the bytes of sprites further on
    // are asked for ahead, so the misses overlap. A sprite that does not hold ends the
    // pass before anything of it is written; what was written for the sprites before it
    // is what the walk that follows writes for them too, at the same places.
    constexpr size_t kAhead = 16;
    for (size_t i = begin; i < end; ++i) {
        if (i + kAhead < end) {
            const SpriteEntry& later = _sprites[i + kAhead];
            __builtin_prefetch(later.vertices, 1);
            __builtin_prefetch(later.vertices + 64, 1);
            __builtin_prefetch(later.indices);
            __builtin_prefetch(later.assemblerFlags);
            if ((*later.nodeDirty & NodeFlags::WORLD_MATRIX_CHANGED) != 0) {
                const MovedPlace& place = _places[i + kAhead];
                __builtin_prefetch(place.world);
                __builtin_prefetch(place.rect);
            }
        }
        SpriteEntry& sprite = _sprites[i];
        if (!readsHold(sprite)) {
            range->holds = false;
            return;
        }
        if ((*sprite.nodeDirty & NodeFlags::WORLD_MATRIX_CHANGED) == 0) {
            if (!storeHolds(i)) {
                range->holds = false;
                return;
            }
            continue;
        }
        // Pages of one buffer are sent in their order; across buffers the walk interleaves them.
        const MovedPlace& place = _places[i];
        if (range->buffer == nullptr) range->buffer = place.buffer;
        if (range->buffer != place.buffer) {
            range->holds = false;
            return;
        }
        rewrite(sprite, place);
        if (range->pages == nullptr) {
            place.buffer->markPageVerticesChanged(place.page);
        } else if (range->pages->empty() || range->pages->back() != place.page) {
            range->pages->push_back(place.page);
        }
    }
}

inline void FrameReplay::rewrite(const SpriteEntry& sprite, const MovedPlace& place) {
    // What the walk does for a sprite of a moved node: world corners into its render data,
    // the quad into the store, the opacity onto the store's copy. The walk would also write
    // the indices, but those it would write are the recorded ones (the sprite's own indices
    // held, and its place is the recorded one), which the page's store still holds and its
    // GPU buffer too: writing them again would change nothing. The sprite's bytes are read
    // before either is written, and the corners then written into both: neither is read
    // back right after a narrower write to it.
    // Every field in a local first: the byte writes below could otherwise alias them.
    uint8_t* const vertices = sprite.vertices;
    uint8_t* const store = sprite.store;
    const uint32_t bytes = sprite.vertexBytes;
    const uint32_t stride = place.stride / 4 * 4;
    float xy[2 * SimpleSprite2D::kVertices];
    SimpleSprite2D::cornerPositions(place.world, place.rect, xy);
    copySpriteBytes(store, vertices, bytes);
    // Four vertices written out: the compiler leaves loops of a known count of four rolled.
    static_assert(SimpleSprite2D::kVertices == 4, "a quad's corners are written one by one");
    const auto writeCorner = [&](uint32_t v) {
        const uint32_t at = v * stride;
        std::memcpy(vertices + at, xy + 2 * v, 2 * sizeof(float));
        std::memcpy(store + at, xy + 2 * v, 2 * sizeof(float));
    };
    writeCorner(0);
    writeCorner(1);
    writeCorner(2);
    writeCorner(3);
    applyStoreOpacity(place, store);
}

inline void FrameReplay::applyStoreOpacity(const MovedPlace& place, uint8_t* store) {
    if (!place.withOpacity || !place.opacitySet || !place.hasColor) return;
    const uint32_t fullStride = place.stride, alphaOffset = place.alphaOffset;
    const uint8_t opacity = place.opacity;
    if (!place.premultiplied && alphaOffset < fullStride) {
        // applyOpacityTo's own plain case, without making up a record for it.
        uint8_t* const alpha = store + alphaOffset;
        alpha[0] = opacity;
        alpha[fullStride] = opacity;
        alpha[2 * fullStride] = opacity;
        alpha[3 * fullStride] = opacity;
        return;
    }
    applyOpacity(place, store);
}

void FrameReplay::sortOutMarkedSprites() {
    _markedFlags.clear();
    _markedSprites.clear();
    _unmarked.clear();
    _marks.assign(_sprites.size(), 0);
    findSharedSprites();
    for (size_t i = 0; i < _sprites.size(); ++i) {
        const SpriteEntry& sprite = _sprites[i];
        const auto index = static_cast<uint32_t>(i);
        const bool marks = sprite.assemblerFlags != nullptr &&
                           (*sprite.assemblerFlags & AssemblerBase::MARKS_WRITES) != 0 && _shared[i] == 0;
        if (marks) {
            _markedFlags.push_back(sprite.assemblerFlags);
            _markedSprites.push_back(index);
            _marks[i] = 1;
        } else {
            _unmarked.push_back(index);
        }
    }
    _trust = _markedFlags.empty() ? NO_MARKS : MARKS;
}

void FrameReplay::findSharedSprites() {
    // A write marked on one sprite says nothing of another sprite that shows the same
    // bytes: every sprite whose vertices or indices overlap another's is compared.
    _spans.clear();
    _shared.assign(_sprites.size(), 0);
    for (size_t i = 0; i < _sprites.size(); ++i) {
        const SpriteEntry& sprite = _sprites[i];
        const auto vertices = reinterpret_cast<uintptr_t>(sprite.vertices);
        const auto indices = reinterpret_cast<uintptr_t>(sprite.indices);
        const auto index = static_cast<uint32_t>(i);
        _spans.push_back({vertices, vertices + sprite.vertexBytes, index, false});
        _spans.push_back({indices, indices + sprite.indexBytes, index, false});
    }
    sortSpans();
    // Runs of spans that overlap one after another; a run of more than one sprite is shared.
    size_t first = 0;
    while (first < _spans.size()) {
        size_t last = first + 1;
        uintptr_t end = _spans[first].end;
        bool several = false;
        for (; last < _spans.size() && _spans[last].start < end; ++last) {
            end = std::max(end, _spans[last].end);
            several = several || _spans[last].sprite != _spans[first].sprite;
        }
        for (size_t k = first; several && k < last; ++k) _shared[_spans[k].sprite] = 1;
        first = last;
    }
}

bool FrameReplay::markedFrameHolds(MatrixPasses* passes) {
    // The marked sprites cost a look at their flag word; only those whose flag word tells
    // of a write, or no longer promises to, are read further. Their culling masks lie in
    // their nodes' units and are compared a run at a time.
    for (std::vector<uint32_t>& written : _written) written.clear();
    const size_t count = _markedFlags.size();
    uint32_t blocking = 0;
    if (passes != nullptr && passes->hasWorker() && count > kSplitSprites) {
        // Only reads, each half into its own list: the halves wait on their misses at once.
        struct Halves {
            FrameReplay* replay;
            uint32_t blocking[2];
        } halves{this, {0, 0}};
        passes->runSplit(
            [](void* context, int threadIndex) {
                auto* h = static_cast<Halves*>(context);
                forHalves(threadIndex, h->replay->_markedFlags.size(), [h](size_t begin, size_t end, int half) {
                    h->blocking[half] = h->replay->readMarks(begin, end, &h->replay->_written[half]);
                });
            },
            &halves);
        blocking = halves.blocking[0] | halves.blocking[1];
    } else {
        blocking = readMarks(0, count, &_written[0]);
    }
    uint32_t seen = 0;
    BatchMeshBuffer* buffer = nullptr;
    const bool holds = blocking == 0 && _cullingMasks.difference(~0u, &seen) == 0 && unmarkedSpritesHold(&buffer) &&
                       writeMarkedSprites(&buffer) && rewriteMovedMarkedSprites(&buffer);
    // Cleared whether or not the frame holds: a frame that does not walks the tree, which
    // takes every sprite's bytes as they are.
    for (const std::vector<uint32_t>& written : _written) {
        for (uint32_t i : written) *_sprites[i].assemblerFlags &= ~AssemblerBase::VERTICES_WRITTEN;
    }
    return holds;
}

uint32_t FrameReplay::readMarks(size_t begin, size_t end, std::vector<uint32_t>* written) const {
    // The flag words lie wherever script put them: those further on asked for ahead.
    constexpr size_t kAhead = 16;
    constexpr uint32_t kMarkBits = AssemblerBase::MARKS_WRITES | AssemblerBase::VERTICES_WRITTEN;
    uint32_t* const* const flags = _markedFlags.data();
    uint32_t blocking = 0;
    for (size_t i = begin; i < end; ++i) {
        __builtin_prefetch(flags[std::min(i + kAhead, end - 1)]);
        const uint32_t word = *flags[i];
        blocking |= word & kSpriteBlockingBits;
        if ((word & kMarkBits) != AssemblerBase::MARKS_WRITES) written->push_back(_markedSprites[i]);
    }
    return blocking;
}

bool FrameReplay::findFewMoved() {
    _movedSprites.clear();
    return !_moved ||
           _spriteNodeWords.findSet(NodeFlags::WORLD_MATRIX_CHANGED, _sprites.size() / kMostMovedShare, &_movedSprites);
}

bool FrameReplay::unmarkedSpritesHold(BatchMeshBuffer** buffer) {
    for (uint32_t i : _unmarked) {
        const SpriteEntry& sprite = _sprites[i];
        if (!readsHold(sprite)) return false;
        const bool holds = (*sprite.nodeDirty & NodeFlags::WORLD_MATRIX_CHANGED) != 0 ? rewriteMoved(i, buffer)
                                                                                       : storeHolds(i);
        if (!holds) return false;
    }
    return true;
}

bool FrameReplay::rewriteMovedMarkedSprites(BatchMeshBuffer** buffer) {
    // Their culling masks, blocking bits and, for those written, indices were read above;
    // the indices of the others are the recorded ones, as their marks promise.
    for (uint32_t i : _movedSprites) {
        if (_marks[i] != 0 && !rewriteMoved(i, buffer)) return false;
    }
    return true;
}

bool FrameReplay::rewriteMoved(uint32_t i, BatchMeshBuffer** buffer) {
    const MovedPlace& place = _places[i];
    if (!inBuffer(place, buffer)) return false;
    rewrite(_sprites[i], place);
    place.buffer->markPageVerticesChanged(place.page);
    return true;
}

bool FrameReplay::inBuffer(const MovedPlace& place, BatchMeshBuffer** buffer) {
    if (*buffer == nullptr) *buffer = place.buffer;
    return *buffer == place.buffer;
}

bool FrameReplay::writeMarkedSprites(BatchMeshBuffer** buffer) {
    for (const std::vector<uint32_t>& written : _written) {
        for (uint32_t i : written) {
            if (!writeMarkedSprite(i, buffer)) return false;
        }
    }
    return true;
}

bool FrameReplay::writeMarkedSprite(uint32_t i, BatchMeshBuffer** buffer) {
    // What the walk does for a sprite that did not move: its vertices into the store with
    // its opacity applied; the indices it would write are the recorded ones while its own
    // hold. No other sprite reads these bytes (the shared ones are compared instead).
    const SpriteEntry& sprite = _sprites[i];
    if (!readsHold(sprite)) return false;
    if (storeHolds(i)) return true;
    const MovedPlace& place = _places[i];
    if (!inBuffer(place, buffer)) return false;
    copySpriteBytes(sprite.store, sprite.vertices, sprite.vertexBytes);
    applyStoreOpacity(place, sprite.store);
    place.buffer->markPageVerticesChanged(place.page);
    return true;
}

void FrameReplay::sortSpans() const {
    std::sort(_spans.begin(), _spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
}

bool FrameReplay::writesDisjoint() const {
    // Every span a replay reads or writes of each sprite; a sprite's vertices must share no
    // byte with any other span, or the halves would see each other's writes.
    _spans.clear();
    const auto add = [this](const void* start, size_t bytes, bool written) {
        if (start == nullptr) return;
        const auto at = reinterpret_cast<uintptr_t>(start);
        _spans.push_back({at, at + bytes, 0, written});
    };
    for (size_t i = 0; i < _sprites.size(); ++i) {
        const SpriteEntry& sprite = _sprites[i];
        const MovedPlace& place = _places[i];
        add(sprite.vertices, sprite.vertexBytes, true);
        add(sprite.indices, sprite.indexBytes, false);
        add(sprite.assemblerFlags, sizeof(uint32_t), false);
        add(sprite.cullingMask, sizeof(int32_t), false);
        add(sprite.nodeDirty, sizeof(uint32_t), false);
        add(place.rect, 4 * sizeof(float), false);
        add(place.world, 16 * sizeof(float), false);
    }
    sortSpans();
    uintptr_t end = 0, writtenEnd = 0;
    for (const Span& span : _spans) {
        if (span.start < (span.written ? end : writtenEnd)) return false;
        end = std::max(end, span.end);
        if (span.written) writtenEnd = std::max(writtenEnd, span.end);
    }
    return true;
}

}  // namespace renderer
}  // namespace kite
