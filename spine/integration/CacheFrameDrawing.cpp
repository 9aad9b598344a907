/*
 * Draws one cached animation frame into the middleware's shared mesh buffer. begin checks the
 * preconditions and picks the buffer; drawSegment then reserves room, copies the vertices, moves
 * and recolours them where needed, copies the indices and prepares the range's effect.
 * _sourceFloat and _sourceIndex walk the frame's buffers while _runEnd and _nextColor walk its
 * colour records. These positions only go forward during a draw, so segments must be handled in
 * order.
 */
#include "spine/integration/CacheFrameDrawing.h"

#include "foundation/math/Mat4.h"
#include "foundation/math/Vec3.h"
#include "middleware/IOBuffer.h"
#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"
#include "middleware/Texture2D.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/gfx/Texture2D.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/NodeProxy.h"
#include "spine/integration/AttachmentVertices.h"
#include "spine/integration/CacheModeAttachUtil.h"
#include "spine/integration/SkeletonCacheAnimation.h"
#include "spine/integration/VertexColorBytes.h"

#include <cmath>
#include <cstring>

namespace spine {

using kite::middleware::MiddlewareManager;

namespace {
constexpr size_t kCachedVertexBytes = sizeof(TintVertex);
constexpr size_t kCachedVertexFloats = kCachedVertexBytes / sizeof(float);
constexpr size_t kColorBytes = sizeof(ColorVertex);
constexpr size_t kColorOffset = 16;
constexpr size_t kDarkOffset = 20;

bool hasRoom(const kite::middleware::IOBuffer& buffer, size_t bytes) {
    // Guards the raw copies that follow checkSpace. An exact fit passes: position 80 plus 20 bytes
    // in a capacity of 100.
    return buffer.getBuffer() != nullptr && buffer.getCurPos() + bytes <= buffer.getCapacity();
}

// 1.00005 still counts as one, while an opacity of 254 out of 255, about 0.996, does not.
bool differsFromOne(float value) { return std::fabs(value - 1.0f) > 0.0001f; }
}  // namespace

void CacheFrameDrawing::draw() {
    _frame = begin();
    if (_frame == nullptr) return;
    const SkeletonCacheAnimation& a = _animation;
    const kite::Color4F& node = a._nodeColor;
    // The cached colours can stay as copied only for a white, opaque node without premultiplied
    // alpha. begin must run first, since it renews node.a from the node's opacity.
    _recolor = differsFromOne(node.r) || differsFromOne(node.g) || differsFromOne(node.b) ||
               differsFromOne(node.a) || a._premultipliedAlpha;
    if (_recolor) {
        preparePair(_frame->colors[0]);
        // The first record covers the vertices whose float position is below its vertexFloatEnd;
        // begin has made sure that there is one.
        _runEnd = _frame->colors[0].vertexFloatEnd;
        _nextColor = 1;
    }
    for (size_t j = 0; j < _frame->segments.size(); ++j) {
        // A segment without room ends the loop, because later ones depend on source positions it
        // did not advance.
        if (!drawSegment(j, _frame->segments[j])) break;
    }
    // Runs even when the segments were cut short, so attached nodes still follow this frame's
    // bones.
    if (auto* attachUtil = dynamic_cast<CacheModeAttachUtil*>(a._attachUtil)) {
        attachUtil->updateAttachedNodes(a._nodeProxy, _frame);
    }
}

const SkeletonCache::CachedFrame* CacheFrameDrawing::begin() {
    SkeletonCacheAnimation& a = _animation;
    if (a._nodeProxy == nullptr || a._effect == nullptr) return nullptr;
    _assembler = dynamic_cast<kite::renderer::CustomAssembler*>(a._nodeProxy->getAssembler());
    if (_assembler == nullptr) return nullptr;
    // Done before the frame checks, so the assembler is reset even when there is no frame to draw.
    _assembler->reset();
    // With batching, drawSegment moves the vertices to world space itself, so the model matrix
    // must not be applied a second time.
    _assembler->setUseModel(!a._enableBatch);
    if (a._cachedAnimation == nullptr) return nullptr;
    const SkeletonCache::CachedFrame* frame = a._cachedAnimation->getFrame(a._frameIndex);
    if (frame == nullptr || frame->segments.empty() || frame->colors.empty()) return nullptr;
    // Outside the manager's render pass the buffers are not ours to write.
    MiddlewareManager* manager = MiddlewareManager::getInstance();
    if (!manager->isRendering()) return nullptr;
    a._nodeColor.a = a._nodeProxy->getRealOpacity() / 255.0f;
    // Format 6 has room for the dark colour, format 5 does not; _stride below has to match this
    // choice.
    _meshBuffer = manager->getMeshBuffer(a._useTint ? 6 : 5);
    _vb = &_meshBuffer->getVB();
    _ib = &_meshBuffer->getIB();
    _stride = a._useTint ? sizeof(TintVertex) : sizeof(ColorVertex);
    return frame;
}

bool CacheFrameDrawing::drawSegment(size_t index, const SkeletonCache::CachedSegment& segment) {
    const SkeletonCacheAnimation& a = _animation;
    const size_t floats = segment.vertexFloatCount > 0 ? static_cast<size_t>(segment.vertexFloatCount) : 0;
    const size_t indexCount = segment.indexCount > 0 ? static_cast<size_t>(segment.indexCount) : 0;
    // Cached vertices are six floats whether or not tint is drawn: 24 floats are 4 vertices,
    // written as 80 bytes without tint or 96 with it.
    const size_t vertexCount = floats / kCachedVertexFloats;
    const size_t vertexBytes = vertexCount * _stride;
    const size_t indexBytes = indexCount * sizeof(uint16_t);
    // Room in both streams first: either may turn the page, which restarts both, and the
    // segment's vertices and indices must land on the same page.
    _vb->checkSpace(vertexBytes, true);
    _ib->checkSpace(indexBytes, true);
    if (!hasRoom(*_vb, vertexBytes) || !hasRoom(*_ib, indexBytes)) return false;
    // Read only after both checks, since a page turn changes the position.
    const size_t start = _vb->getCurPos();
    uint8_t* destination = _vb->getBuffer() + start;
    copyVertices(destination, vertexCount);
    if (a._enableBatch) transformToWorld(destination, vertexCount);
    if (_recolor) recolor(destination, vertexCount);
    // The division gives the segment's first vertex on the page: byte 160 at a stride of 20 is
    // vertex 8.
    copyIndices(index, segment, start / _stride);
    const size_t page = _meshBuffer->getBufferPos();
    _assembler->updateIABuffer(index, _meshBuffer->getGLVB(page), _meshBuffer->getGLIB(page));
    kite::middleware::Texture2D* texture = segment.getTexture();
    kite::renderer::Texture2D* native = texture != nullptr ? texture->getNativeTexture() : nullptr;
    // A segment without a texture still gets its range, under texture name 0.
    const uint32_t textureName = native != nullptr ? native->getHandle() : 0u;
    _animation._batchEffects.prepare(
        _assembler, index, a._effect,
        {native, textureName, segment.blendMode, a._useTint, a._enableBatch, a._premultipliedAlpha});
    // The positions advance last: copyIndices reads the index stream's position, and the copying
    // and recolouring read _sourceFloat as the segment's start.
    _vb->move(vertexBytes);
    _ib->move(indexBytes);
    _sourceFloat += floats;
    _sourceIndex += indexCount;
    return true;
}

void CacheFrameDrawing::copyVertices(uint8_t* destination, size_t vertexCount) {
    const uint8_t* source = _frame->vertexBuffer.getBuffer() + _sourceFloat * sizeof(float);
    if (_animation._useTint) {
        std::memcpy(destination, source, vertexCount * kCachedVertexBytes);
        return;
    }
    // The dark colour is dropped.
    for (size_t i = 0; i < vertexCount; ++i) {
        // Both layouts begin with the same 20 bytes, position, texture coordinates and light
        // colour, so each step copies 20 bytes out of 24.
        std::memcpy(destination + i * kColorBytes, source + i * kCachedVertexBytes, kColorBytes);
    }
}

void CacheFrameDrawing::transformToWorld(uint8_t* first, size_t vertexCount) {
    const kite::Mat4& world = _animation._nodeProxy->getWorldMatrix();
    kite::Vec3 moved;
    for (size_t i = 0; i < vertexCount; ++i) {
        auto* vertex = reinterpret_cast<float*>(first + i * _stride);
        // The 1 makes the matrix's translation count; z goes in as 0 and its result is not stored.
        world.transformVector(vertex[0], vertex[1], 0, 1, &moved);
        vertex[0] = moved.x;
        vertex[1] = moved.y;
    }
}

void CacheFrameDrawing::preparePair(const SkeletonCache::CachedColor& record) {
    const SkeletonCacheAnimation& a = _animation;
    const kite::Color4F& node = a._nodeColor;
    const float alpha = record.color.a * node.a;
    // Alpha is on a 0 to 255 scale here: a record alpha of 204 at node alpha 0.5 gives 102 and a
    // multiplier of 0.4.
    const float multiplier = a._premultipliedAlpha ? alpha / 255 : 1;
    _light = packVertexColor(node.r * multiplier * record.color.r, node.g * multiplier * record.color.g,
                             node.b * multiplier * record.color.b, alpha);
    // The last value is no opacity: it is 255 with premultiplied alpha and 0 without.
    _dark = packVertexColor(node.r * multiplier * record.darkColor.r, node.g * multiplier * record.darkColor.g,
                            node.b * multiplier * record.darkColor.b, a._premultipliedAlpha ? 255 : 0);
}

void CacheFrameDrawing::recolor(uint8_t* first, size_t vertexCount) {
    const auto& colors = _frame->colors;
    const bool tint = _animation._useTint;
    for (size_t i = 0; i < vertexCount; ++i) {
        // Counted in cached floats, as the records' ends are, not in bytes written: vertex 1 of a
        // segment starting at float 24 is at 30.
        const auto position = static_cast<int64_t>(_sourceFloat + i * kCachedVertexFloats);
        // Runs can be empty (a slot clipped away after its colours were recorded), so the
        // run holding this vertex may lie several records on.
        while (position >= _runEnd && _nextColor < colors.size()) {
            // The end is exclusive: with ends 24, 24 and 48, the vertex at float 24 passes the
            // empty second run and takes the third colour. Once the records run out, the last pair
            // stays in use.
            preparePair(colors[_nextColor]);
            _runEnd = colors[_nextColor].vertexFloatEnd;
            ++_nextColor;
        }
        uint8_t* vertex = first + i * _stride;
        std::memcpy(vertex + kColorOffset, &_light, 4);
        // Only the 24-byte layout has these bytes; at a stride of 20 they would belong to the next
        // vertex.
        if (tint) std::memcpy(vertex + kDarkOffset, &_dark, 4);
    }
}

void CacheFrameDrawing::copyIndices(size_t index, const SkeletonCache::CachedSegment& segment, size_t firstVertex) {
    const auto count = static_cast<size_t>(segment.indexCount);
    // The range is given in indices, so the byte position is divided by the index size.
    _assembler->updateIARange(index, static_cast<int32_t>(_ib->getCurPos() / sizeof(uint16_t)),
                              static_cast<int32_t>(count));
    const auto* source = reinterpret_cast<const uint16_t*>(_frame->indexBuffer.getBuffer()) + _sourceIndex;
    auto* destination = reinterpret_cast<uint16_t*>(_ib->getBuffer() + _ib->getCurPos());
    // Cached indices count from their segment's first vertex, so index 2 becomes 10 when 8
    // vertices come before it on the page.
    const auto shift = static_cast<uint16_t>(firstVertex);
    for (size_t i = 0; i < count; ++i) destination[i] = static_cast<uint16_t>(source[i] + shift);
}

}  // namespace spine
