#pragma once

#include "spine/integration/DrawnShape.h"
#include "spine/integration/QuadVertices.h"
#include "spine/integration/SkeletonCache.h"
#include "spine/integration/SlotColorBits.h"

#include <cstddef>
#include <cstdint>

namespace kite {
namespace middleware {
class Texture2D;
}
}  // namespace kite

namespace spine {

class Attachment;
class AttachmentVertices;
class Color;
class MeshAttachment;
class RegionAttachment;
class Skeleton;
class SkeletonClipping;
class Slot;
struct TriangleData;

// Bakes the posed skeleton into one cached frame: its bone matrices, then every drawn
// slot's world vertices and indices, with a colour record wherever the colour pair changes
// and a segment wherever the texture or blend mode changes.
class SkeletonFrameCapture {
public:
    SkeletonFrameCapture(Skeleton& skeleton, SkeletonClipping& clipper, bool* reportedMissingTexture)
        : _skeleton(skeleton), _clipper(clipper), _reportedMissingTexture(reportedMissingTexture) {}
    SkeletonFrameCapture(const SkeletonFrameCapture&) = delete;
    SkeletonFrameCapture& operator=(const SkeletonFrameCapture&) = delete;

    // previous, when given, sizes the new frame's buffers once: frames of one animation
    // rarely differ much.
    void capture(SkeletonCache::CachedFrame* frame, const SkeletonCache::CachedFrame* previous);

private:
    using Shape = DrawnShape;
    // What working out a slot's colours found.
    enum class Colors { Hidden, AsBefore, Changed };

    void captureBones();
    void captureSlot(Slot& slot);
    void drawShape(Slot& slot, const Shape& shape);
    // Where a run of quads writes next and how far it may, and the open segment's vertices.
    struct QuadCursor {
        uint8_t* vertex;
        const uint8_t* vertexEnd;
        uint8_t* index;
        const uint8_t* indexEnd;
        uint16_t openVertexCount;
    };

    size_t captureQuads(Slot* const* slots, size_t first, size_t count);
    [[gnu::always_inline]] void writeQuadOf(Slot& slot, RegionAttachment& region, const TriangleData& triangles,
                                            QuadCursor& cursor);
    QuadCursor enterQuads() const;
    // Moves the buffers' write positions and the open segment's vertices to the cursor's.
    void leaveQuads(const QuadCursor& cursor);
    // Room in both buffers for the slot being written.
    [[gnu::noinline]] bool makeShapeRoom();
    bool hasTexture(const Shape& shape);
    [[gnu::noinline]] void reportMissingTexture(const Shape& shape);
    bool copyShape(Slot& slot, const Shape& shape);
    Colors computeColors(Slot& slot, const Shape& shape);
    // Records the pair just worked out when it differs from the last recorded one.
    void recordColors();
    void colorVertices(uint8_t* first, size_t count);
    bool clip();
    // Opens a segment for the slot or continues the open one, whose vertices its indices then
    // follow: shifts them by the returned count.
    void segment(Slot& slot, const Shape& shape);
    uint16_t joinSegment(Slot& slot, const Shape& shape);
    uint16_t continuationShift() const { return _vertexBytes > 0 && _indexBytes > 0 ? _openVertexCount : 0; }
    [[gnu::noinline]] uint16_t joinSegmentByName(kite::middleware::Texture2D* texture, int blendMode);
    void closeSegment();
    void advance();
    uint8_t* vertexWrite() const;
    uint16_t* indexWrite() const;

    Skeleton& _skeleton;
    SkeletonClipping& _clipper;
    bool* _reportedMissingTexture;
    SkeletonCache::CachedFrame* _frame = nullptr;

    float _lastColor[4] = {-1, -1, -1, -1};
    float _lastDark[4] = {-1, -1, -1, -1};
    float _color[4] = {0, 0, 0, 0};
    float _dark[4] = {0, 0, 0, 0};
    // The vertex colour words of the last recorded pair.
    PackedColors _words;
    // The colours _color and _dark were last worked out from.
    SlotColorBits _lastInputs;
    int64_t _lastTextureName = -1;
    // The page texture of the last slot that joined a segment, whose name is _lastTextureName.
    kite::middleware::Texture2D* _lastTexture = nullptr;
    int _lastBlendMode = -1;
    bool _segmentOpen = false;
    size_t _segmentCount = 0;
    // Where the open segment's indices and vertices start in their buffers, in bytes: what
    // is written past them, once moved past, is the segment's.
    size_t _segmentIndexStart = 0;
    size_t _segmentVertexStart = 0;
    // The open segment's vertices, by which the next slot's indices are raised.
    uint16_t _openVertexCount = 0;
    // The slot being written, not yet moved past.
    size_t _vertexBytes = 0;
    size_t _indexBytes = 0;
    size_t _vertexCount = 0;
};

}  // namespace spine
