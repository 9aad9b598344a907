#include "spine/integration/SkeletonFrameCapture.h"

#include "foundation/Log.h"
#include "middleware/Texture2D.h"
#include "renderer/gfx/Texture2D.h"
#include "spine/integration/AttachmentVertices.h"
#include "spine/integration/BoneMatrix.h"
#include "spine/integration/VertexColorBytes.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonClipping.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"

#include <cstring>

namespace spine {

namespace {
constexpr size_t kVertexBytes = sizeof(TintVertex);
constexpr size_t kVertexFloats = kVertexBytes / sizeof(float);
constexpr size_t kColorOffset = 16;
constexpr size_t kDarkOffset = 20;

bool makeRoom(kite::middleware::IOBuffer* buffer, size_t bytes) {
    buffer->checkSpace(bytes, true);
    return bytes == 0 || (buffer->getBuffer() != nullptr && buffer->getCurPos() + bytes <= buffer->getCapacity());
}

bool samePair(const float (&a)[4], const float (&b)[4]) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

int32_t floatPosition(const kite::middleware::IOBuffer& buffer) {
    return static_cast<int32_t>(buffer.getCurPos() / sizeof(float));
}
}  // namespace

// The helpers of the common path are defined before their first use, inline: a call's own
// instructions would outnumber theirs.
inline uint8_t* SkeletonFrameCapture::vertexWrite() const {
    return _frame->vertexBuffer.getBuffer() + _frame->vertexBuffer.getCurPos();
}

inline uint16_t* SkeletonFrameCapture::indexWrite() const {
    return reinterpret_cast<uint16_t*>(_frame->indexBuffer.getBuffer() + _frame->indexBuffer.getCurPos());
}

inline void SkeletonFrameCapture::advance() {
    if (_vertexBytes == 0 || _indexBytes == 0) return;
    _frame->vertexBuffer.move(_vertexBytes);
    _frame->indexBuffer.move(_indexBytes);
    _openVertexCount = static_cast<uint16_t>(_openVertexCount + _vertexCount);
}

inline bool SkeletonFrameCapture::hasTexture(const Shape& shape) {
    kite::middleware::Texture2D* texture = shape.vertices != nullptr ? shape.vertices->getTexture() : nullptr;
    // The page of the last slot that joined a segment was found to have a GL texture.
    if (texture != nullptr && (texture == _lastTexture || texture->getNativeTexture() != nullptr)) return true;
    reportMissingTexture(shape);
    return false;
}

void SkeletonFrameCapture::reportMissingTexture(const Shape& shape) {
    if (*_reportedMissingTexture) return;
    *_reportedMissingTexture = true;
    kite::log("Spine: attachment %s has no texture and is not cached", shape.attachment()->getName().buffer());
}

inline SkeletonFrameCapture::Colors SkeletonFrameCapture::computeColors(Slot& slot, const Shape& shape) {
    const Color& slotColor = slot.getColor();
    const Color& own = *shape.color;
    const Color* dark = slot.hasDarkColor() ? &slot.getDarkColor() : nullptr;
    // The bits of the last colours worked out, which had an alpha, and the skeleton's colour
    // is the same throughout a frame: the same colours, already recorded.
    if (_lastInputs.same(slotColor, own, dark)) return Colors::AsBefore;
    const Color& skeleton = _skeleton.getColor();
    const float alpha = skeleton.a * slotColor.a * own.a * 255;
    if (alpha == 0) return Colors::Hidden;
    // In the real-time renderer's order, so both modes truncate to the same bytes.
    const float red = 255 * skeleton.r * own.r;
    const float green = 255 * skeleton.g * own.g;
    const float blue = 255 * skeleton.b * own.b;
    Shape::slotColors(slot, red, green, blue, _color, _dark);
    _color[3] = alpha;
    _dark[3] = 0;
    _lastInputs.take(slotColor, own, dark);
    return Colors::Changed;
}

inline uint16_t SkeletonFrameCapture::joinSegment(Slot& slot, const Shape& shape) {
    kite::middleware::Texture2D* texture = shape.vertices->getTexture();
    const int blendMode = slot.getData().getBlendMode();
    // The page of the last slot has the open segment's texture name.
    if (texture == _lastTexture && blendMode == _lastBlendMode) return continuationShift();
    return joinSegmentByName(texture, blendMode);
}

uint16_t SkeletonFrameCapture::joinSegmentByName(kite::middleware::Texture2D* texture, int blendMode) {
    const int64_t textureName = texture == _lastTexture ? _lastTextureName : texture->getNativeTexture()->getHandle();
    _lastTexture = texture;
    if (textureName == _lastTextureName && blendMode == _lastBlendMode) return continuationShift();
    closeSegment();
    SkeletonCache::CachedSegment* opened = _frame->segmentAt(_segmentCount);
    opened->setTexture(texture);
    opened->blendMode = blendMode;
    _lastTextureName = textureName;
    _lastBlendMode = blendMode;
    _segmentOpen = true;
    _segmentIndexStart = _frame->indexBuffer.getCurPos();
    _segmentVertexStart = _frame->vertexBuffer.getCurPos();
    _openVertexCount = 0;
    ++_segmentCount;
    return 0;
}

inline SkeletonFrameCapture::QuadCursor SkeletonFrameCapture::enterQuads() const {
    const kite::middleware::IOBuffer& vertices = _frame->vertexBuffer;
    const kite::middleware::IOBuffer& indices = _frame->indexBuffer;
    // A frame's buffers have no largest size: their capacity is where their room ends.
    return QuadCursor{vertexWrite(), vertices.getBuffer() + vertices.getCapacity(),
                      reinterpret_cast<uint8_t*>(indexWrite()), indices.getBuffer() + indices.getCapacity(),
                      _openVertexCount};
}

inline void SkeletonFrameCapture::leaveQuads(const QuadCursor& cursor) {
    _frame->vertexBuffer.move(static_cast<size_t>(cursor.vertex - vertexWrite()));
    _frame->indexBuffer.move(static_cast<size_t>(cursor.index - reinterpret_cast<uint8_t*>(indexWrite())));
    _openVertexCount = cursor.openVertexCount;
}

// What captureSlot does for drawn regions of two triangles outside a clip, which end no
// clip: nearly every slot. From slots[first] on, up to the first slot left to it, whose index
// is returned (count when there is none). The write positions stay in the cursor, so the
// writes through the buffers' bytes do not make the compiler read them again for each slot;
// recording a colour or a segment and making room take them from the buffers.
size_t SkeletonFrameCapture::captureQuads(Slot* const* slots, size_t first, size_t count) {
    QuadCursor cursor = enterQuads();
    size_t i = first;
    for (; i < count; ++i) {
        Slot& slot = *slots[i];
        if (!slot.getBoneWorld().active) break;
        Attachment* attachment = slot.getAttachment();
        if (attachment == nullptr || !isExactlyRegion(*attachment) || slot.getColor().a == 0) break;
        auto* region = static_cast<RegionAttachment*>(attachment);
        const auto* vertices = static_cast<const AttachmentVertices*>(region->getRendererObject());
        if (vertices == nullptr) break;
        const TriangleData& triangles = *vertices->getTriangles();
        if (triangles.vertCount != 4 || triangles.indexCount != 6 || triangles.indices == nullptr) break;
        if (region->getColor().a == 0 || !hasTexture(Shape::ofRegion(region))) continue;
        writeQuadOf(slot, *region, triangles, cursor);
    }
    leaveQuads(cursor);
    return i;
}

// A quad's vertices and indices written whole in one pass, with sizes known here, as the
// real-time renderer writes them.
inline void SkeletonFrameCapture::writeQuadOf(Slot& slot, RegionAttachment& region, const TriangleData& triangles,
                                              QuadCursor& cursor) {
    constexpr size_t kQuadVertexBytes = 4 * kVertexBytes;
    constexpr size_t kQuadIndexBytes = 6 * sizeof(uint16_t);
    const bool fits = kQuadVertexBytes <= static_cast<size_t>(cursor.vertexEnd - cursor.vertex) &&
                      kQuadIndexBytes <= static_cast<size_t>(cursor.indexEnd - cursor.index);
    if (!fits) {
        leaveQuads(cursor);
        _vertexCount = 4;
        _vertexBytes = kQuadVertexBytes;
        _indexBytes = kQuadIndexBytes;
        const bool room = makeShapeRoom();
        cursor = enterQuads();
        if (!room) return;
    }
    const Shape shape = Shape::ofRegion(&region);
    const Colors colors = computeColors(slot, shape);
    if (colors == Colors::Hidden) return;
    // A colour record ends the last run of vertices where the buffer stands: the cursor's
    // positions go to the buffers first (leaving them keeps the cursor as it is).
    if (colors == Colors::Changed) {
        leaveQuads(cursor);
        recordColors();
    }
    kite::middleware::Texture2D* texture = shape.vertices->getTexture();
    const int blendMode = slot.getData().getBlendMode();
    // The page of the last slot has the open segment's texture name; otherwise the segment
    // goes on or a new one opens where the buffers stand, with no vertices yet.
    if (texture != _lastTexture || blendMode != _lastBlendMode) {
        leaveQuads(cursor);
        _vertexBytes = kQuadVertexBytes;
        _indexBytes = kQuadIndexBytes;
        joinSegmentByName(texture, blendMode);
        cursor.openVertexCount = _openVertexCount;
    }
    writeQuad<kVertexBytes, true>(slot.getBoneWorld().transform(), region.getOffset().buffer(), triangles.vertices,
                                  _words, cursor.vertex);
    writeShiftedIndices(triangles.indices, 6, cursor.openVertexCount, reinterpret_cast<uint16_t*>(cursor.index));
    cursor.vertex += kQuadVertexBytes;
    cursor.index += kQuadIndexBytes;
    cursor.openVertexCount = static_cast<uint16_t>(cursor.openVertexCount + 4);
}

bool SkeletonFrameCapture::makeShapeRoom() {
    return makeRoom(&_frame->vertexBuffer, _vertexBytes) && makeRoom(&_frame->indexBuffer, _indexBytes);
}

void SkeletonFrameCapture::capture(SkeletonCache::CachedFrame* frame, const SkeletonCache::CachedFrame* previous) {
    _frame = frame;
    if (previous != nullptr) {
        frame->vertexBuffer.resize(previous->vertexBuffer.getCurPos(), false);
        frame->indexBuffer.resize(previous->indexBuffer.getCurPos(), false);
        frame->colors.reserve(previous->colors.size());
        frame->segments.reserve(previous->segments.size());
    }
    captureBones();
    // Read once: the writes through the buffers' bytes would make the compiler read them
    // again for each slot. Baking changes no draw order.
    Vector<Slot*>& drawOrder = _skeleton.getDrawOrder();
    Slot* const* slots = drawOrder.buffer();
    const size_t count = drawOrder.size();
    for (size_t i = 0; i < count; ++i) {
        if (!_clipper.isClipping()) i = captureQuads(slots, i, count);
        if (i < count) captureSlot(*slots[i]);
    }
    _clipper.clipEnd();
    closeSegment();
    if (!frame->colors.empty()) frame->colors.back().vertexFloatEnd = floatPosition(frame->vertexBuffer);
}

void SkeletonFrameCapture::captureBones() {
    Vector<Bone*>& bones = _skeleton.getBones();
    // Appended one by one into room made once: a resize would write every identity matrix
    // before each is written over.
    auto& matrices = _frame->bones;
    matrices.clear();
    matrices.reserve(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) writeBoneMatrix(bones[i]->worldTransform(), &matrices.emplace_back());
}

void SkeletonFrameCapture::captureSlot(Slot& slot) {
    // A slot of an inactive bone does not take part, not even in ending a clipping range.
    if (!slot.getBoneWorld().active) return;
    Attachment* attachment = slot.getAttachment();
    if (attachment != nullptr && slot.getColor().a != 0) {
        Shape shape;
        if (shape.take(attachment)) {
            drawShape(slot, shape);
        } else if (auto* clip = dynamic_cast<ClippingAttachment*>(attachment)) {
            _clipper.clipStart(slot, clip);
            return;
        }
    }
    _clipper.clipEnd(slot);
}

void SkeletonFrameCapture::drawShape(Slot& slot, const Shape& shape) {
    if (shape.color->a == 0 || !hasTexture(shape)) return;
    if (!copyShape(slot, shape)) return;
    const Colors colors = computeColors(slot, shape);
    if (colors == Colors::Hidden) return;
    if (colors == Colors::Changed) recordColors();
    if (_clipper.isClipping()) {
        if (!clip()) return;
    } else {
        colorVertices(vertexWrite(), _vertexCount);
    }
    segment(slot, shape);
    advance();
}

bool SkeletonFrameCapture::copyShape(Slot& slot, const Shape& shape) {
    const TriangleData* triangles = shape.vertices->getTriangles();
    _vertexCount = triangles->vertCount > 0 ? static_cast<size_t>(triangles->vertCount) : 0;
    _vertexBytes = _vertexCount * kVertexBytes;
    _indexBytes = triangles->indexCount > 0 && triangles->indices != nullptr
                      ? static_cast<size_t>(triangles->indexCount) * sizeof(uint16_t)
                      : 0;
    if (!makeShapeRoom()) return false;
    if (_vertexCount == 0) return true;
    uint8_t* destination = vertexWrite();
    for (size_t i = 0; i < _vertexCount; ++i) {
        auto* vertex = reinterpret_cast<float*>(destination + i * kVertexBytes);
        vertex[2] = triangles->vertices[i].u;
        vertex[3] = triangles->vertices[i].v;
    }
    shape.computeWorldVertices(slot, reinterpret_cast<float*>(destination), kVertexFloats);
    if (_indexBytes > 0) std::memcpy(indexWrite(), triangles->indices, _indexBytes);
    return true;
}

void SkeletonFrameCapture::recordColors() {
    if (samePair(_color, _lastColor) && samePair(_dark, _lastDark)) return;
    std::memcpy(_lastColor, _color, sizeof(_color));
    std::memcpy(_lastDark, _dark, sizeof(_dark));
    auto& colors = _frame->colors;
    if (!colors.empty()) colors.back().vertexFloatEnd = floatPosition(_frame->vertexBuffer);
    SkeletonCache::CachedColor* record = _frame->colorAt(colors.size());
    record->color = kite::Color4F(_color[0], _color[1], _color[2], _color[3]);
    record->darkColor = kite::Color4F(_dark[0], _dark[1], _dark[2], 0);
    _words.light = packVertexColor(_color[0], _color[1], _color[2], _color[3]);
    _words.dark = packVertexColor(_dark[0], _dark[1], _dark[2], _dark[3]);
}

void SkeletonFrameCapture::colorVertices(uint8_t* first, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t* vertex = first + i * kVertexBytes;
        std::memcpy(vertex + kColorOffset, &_words.light, 4);
        std::memcpy(vertex + kDarkOffset, &_words.dark, 4);
    }
}

bool SkeletonFrameCapture::clip() {
    auto* vertices = reinterpret_cast<float*>(vertexWrite());
    _clipper.clipTriangles(vertices, indexWrite(), _indexBytes / sizeof(uint16_t), vertices + 2, kVertexFloats);
    Vector<unsigned short>& clippedTriangles = _clipper.getClippedTriangles();
    if (clippedTriangles.size() == 0) return false;
    _vertexCount = _clipper.getClippedVertices().size() / 2;
    _vertexBytes = _vertexCount * kVertexBytes;
    _indexBytes = clippedTriangles.size() * sizeof(uint16_t);
    if (!makeShapeRoom()) return false;
    std::memcpy(indexWrite(), clippedTriangles.buffer(), _indexBytes);
    uint8_t* destination = vertexWrite();
    Shape::writeClippedVertices(_clipper, destination, kVertexBytes);
    colorVertices(destination, _vertexCount);
    return true;
}

void SkeletonFrameCapture::segment(Slot& slot, const Shape& shape) {
    const uint16_t shift = joinSegment(slot, shape);
    if (shift == 0) return;
    uint16_t* indices = indexWrite();
    writeShiftedIndices(indices, _indexBytes / sizeof(uint16_t), shift, indices);
}

void SkeletonFrameCapture::closeSegment() {
    if (!_segmentOpen) return;
    SkeletonCache::CachedSegment& last = _frame->segments[_segmentCount - 1];
    last.indexCount = static_cast<int32_t>((_frame->indexBuffer.getCurPos() - _segmentIndexStart) / sizeof(uint16_t));
    last.vertexFloatCount = static_cast<int32_t>((_frame->vertexBuffer.getCurPos() - _segmentVertexStart) / sizeof(float));
}

}  // namespace spine
