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

inline void SkeletonFrameCapture::advance() { advanceBy(_vertexCount, _vertexBytes, _indexBytes); }

// Called with constants, the check folds away.
inline void SkeletonFrameCapture::advanceBy(size_t vertexCount, size_t vertexBytes, size_t indexBytes) {
    if (vertexBytes == 0 || indexBytes == 0) return;
    _frame->vertexBuffer.move(vertexBytes);
    _frame->indexBuffer.move(indexBytes);
    _openVertexCount = static_cast<uint16_t>(_openVertexCount + vertexCount);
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

// What captureSlot does for a drawn region of two triangles outside a clip, where the slot
// ends no clip: nearly every slot. Everything else is left to it: false.
inline bool SkeletonFrameCapture::captureQuad(Slot& slot) {
    if (!slot.getBoneWorld().active) return false;
    Attachment* attachment = slot.getAttachment();
    if (attachment == nullptr || !isExactlyRegion(*attachment) || slot.getColor().a == 0) return false;
    auto* region = static_cast<RegionAttachment*>(attachment);
    const auto* vertices = static_cast<const AttachmentVertices*>(region->getRendererObject());
    if (vertices == nullptr) return false;
    const TriangleData& triangles = *vertices->getTriangles();
    if (triangles.vertCount != 4 || triangles.indexCount != 6 || triangles.indices == nullptr) return false;
    if (region->getColor().a == 0 || !hasTexture(Shape::ofRegion(region))) return true;
    writeQuadOf(slot, *region, triangles);
    return true;
}

// A quad's vertices and indices written whole in one pass, with sizes known here, as the
// real-time renderer writes them.
inline void SkeletonFrameCapture::writeQuadOf(Slot& slot, RegionAttachment& region, const TriangleData& triangles) {
    constexpr size_t kQuadVertexBytes = 4 * kVertexBytes;
    constexpr size_t kQuadIndexBytes = 6 * sizeof(uint16_t);
    _vertexCount = 4;
    _vertexBytes = kQuadVertexBytes;
    _indexBytes = kQuadIndexBytes;
    const bool fits = _frame->vertexBuffer.fits(kQuadVertexBytes) && _frame->indexBuffer.fits(kQuadIndexBytes);
    if (!fits && !makeShapeRoom()) return;
    const Shape shape = Shape::ofRegion(&region);
    const Colors colors = computeColors(slot, shape);
    if (colors == Colors::Hidden) return;
    if (colors == Colors::Changed) recordColors();
    writeQuad<kVertexBytes, true>(slot.getBoneWorld().transform(), region.getOffset().buffer(), triangles.vertices,
                                  _words, vertexWrite());
    writeShiftedIndices(triangles.indices, 6, joinSegment(slot, shape), indexWrite());
    advanceBy(4, kQuadVertexBytes, kQuadIndexBytes);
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
    // again for each slot. Drawing changes no draw order.
    Vector<Slot*>& drawOrder = _skeleton.getDrawOrder();
    Slot* const* slots = drawOrder.buffer();
    const size_t count = drawOrder.size();
    for (size_t i = 0; i < count; ++i) {
        Slot& slot = *slots[i];
        if (!_clipper.isClipping() && captureQuad(slot)) continue;
        captureSlot(slot);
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
