#include "spine/integration/SkeletonDrawing.h"

#include "foundation/Log.h"
#include "foundation/math/Mat4.h"
#include "foundation/math/Vec3.h"
#include "middleware/IOTypedArray.h"
#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"
#include "middleware/Texture2D.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/gfx/Texture2D.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/NodeProxy.h"
#include "spine/integration/AttachmentVertices.h"
#include "spine/integration/BatchEffects.h"
#include "spine/integration/QuadVertices.h"
#include "spine/integration/RealTimeAttachUtil.h"
#include "spine/integration/SkeletonRenderer.h"
#include "spine/integration/VertexColorBytes.h"
#include "spine/integration/VertexEffectDelegate.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonClipping.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/VertexEffect.h"

#include <cstring>
#include <typeinfo>

namespace spine {

using kite::middleware::MiddlewareManager;

namespace {
constexpr int kFloat32Array = 8;  // se::Object::TypedArrayType::FLOAT32
constexpr size_t kColorOffset = 16;
constexpr size_t kDarkOffset = 20;
constexpr size_t kSlotLead = 8;
constexpr size_t kBoneLead = 4;

uint8_t toByte(float value) { return vertexColorByte(value); }

uint32_t packBytes(const float (&channels)[4]) {
    return packVertexColor(channels[0], channels[1], channels[2], channels[3]);
}

bool sameBits(const float* stored, const float (&channels)[4]) {
    for (size_t i = 0; i < 4; ++i) {
        uint32_t a = 0, b = 0;
        std::memcpy(&a, stored + i, 4);
        std::memcpy(&b, channels + i, 4);
        if (a != b) return false;
    }
    return true;
}

// The line of a slot that drawing reads: the skeleton starts each slot on a line, with its
// data, bone, bone entry, attachment and colour first. A tint reads the dark colour and its
// flag, on the next line.
void prefetchSlot(Slot* slot, bool tint) {
    __builtin_prefetch(slot);
    if (tint) __builtin_prefetch(&slot->getDarkColor());
}

// The line of the skeleton's array that holds what drawing reads of a slot's bone, its active
// flag and world transform.
void prefetchBoneWorld(Slot* slot) { __builtin_prefetch(&slot->getBoneWorld()); }

bool hasRoom(const kite::middleware::IOBuffer& buffer, size_t bytes) {
    return buffer.getBuffer() != nullptr && buffer.getCurPos() + bytes <= buffer.getCapacity();
}

// What the plain path's cursor holds as the open batch's page texture before a region joins
// one: an address no page texture has, and not null, which a region's page texture may be.
// Only ever compared.
kite::middleware::Texture2D* noBatchTexture() {
    static char none;
    return reinterpret_cast<kite::middleware::Texture2D*>(&none);
}

// The bytes from at up to end, 0 when at is not before it.
size_t bytesBefore(const uint8_t* at, const uint8_t* end) { return end > at ? static_cast<size_t>(end - at) : 0; }

// The position up to which the buffer takes writes as it is (fits() without a change),
// 0 without memory to write to.
size_t roomEnd(const kite::middleware::IOBuffer& buffer) {
    if (buffer.getBuffer() == nullptr) return 0;
    const size_t limit = buffer.getMaxSize();
    return limit == 0 || buffer.getCapacity() < limit ? buffer.getCapacity() : limit;
}
}  // namespace

float* SkeletonDrawing::vertexAt(size_t bytePosition) const {
    return reinterpret_cast<float*>(_vb->getBuffer() + bytePosition);
}

void SkeletonDrawing::draw() {
    if (!begin()) return;
    Vector<Slot*>& drawOrder = _renderer._skeleton->getDrawOrder();
    const size_t count = drawOrder.size();
    Slot** slots = drawOrder.buffer();
    for (size_t i = 0; i < count && i < kSlotLead; ++i) prefetchSlot(slots[i], _renderer._useTint);
    for (size_t i = 0; i < count && i < kBoneLead; ++i) prefetchBoneWorld(slots[i]);
    // Most renders draw every slot, regions without effect or debug data, and no clip: their
    // slots skip those checks until a clip starts, and the rest of the slots take them.
    size_t next = 0;
    if (_everySlot && _plainRegions && !_clipper->isClipping()) {
        next = _renderer._useTint ? drawPlainSlots<true>(slots, count) : drawPlainSlots<false>(slots, count);
    }
    drawSlots(slots, next, count);
    _clipper->clipEnd();
    if (_vertexEffect != nullptr) _vertexEffect->end();
    closeBatch();
    if (_renderer._debugBones) writeDebugBones();
    finishDebug();
    if (auto* attachUtil = dynamic_cast<RealTimeAttachUtil*>(_renderer._attachUtil)) {
        attachUtil->updateAttachedNodes(_renderer._nodeProxy, _renderer._skeleton);
    }
}

bool SkeletonDrawing::begin() {
    SkeletonRenderer& r = _renderer;
    if (r._nodeProxy == nullptr || r._effect == nullptr) return false;
    kite::renderer::AssemblerBase* assembler = r._nodeProxy->getAssembler();
    // Nearly always the exact class: a full cast per skeleton and frame shows in the profile.
    _assembler = assembler != nullptr && typeid(*assembler) == typeid(kite::renderer::CustomAssembler)
                     ? static_cast<kite::renderer::CustomAssembler*>(assembler)
                     : dynamic_cast<kite::renderer::CustomAssembler*>(assembler);
    if (_assembler == nullptr) return false;
    _assembler->reset();
    _assembler->setUseModel(!r._enableBatch);
    if (r._skeleton == nullptr) return false;
    // Outside the manager's render pass the buffers are not ours to write.
    MiddlewareManager* manager = MiddlewareManager::getInstance();
    if (!manager->isRendering()) return false;
    r._nodeColor.a = r._nodeProxy->getRealOpacity() / 255.0f;
    if (r._skeleton->getColor().a == 0) return false;
    _clipper = r._clipper;
    _meshBuffer = manager->getMeshBuffer(r._useTint ? 6 : 5);
    _vb = &_meshBuffer->getVB();
    _ib = &_meshBuffer->getIB();
    _vertexSize = r._useTint ? sizeof(TintVertex) : sizeof(ColorVertex);
    _strideFloats = _vertexSize / sizeof(float);
    _world = &r._nodeProxy->getWorldMatrix();
    _batchPage = _meshBuffer->getBufferPos();
    noteRoom();
    if ((r._debugSlots || r._debugBones || r._debugMesh) && r._debugBuffer == nullptr) {
        r._debugBuffer = new kite::middleware::IOTypedArray(kFloat32Array, SkeletonRenderer::kMaxDebugFloats * 4);
    }
    if (r._debugBuffer != nullptr) {
        // Each frame's debug data stands alone, and so does its overflow.
        r._debugBuffer->reset();
        r._debugBuffer->clearOutRange();
        _debug = r._debugBuffer;
    }
    if (r._effectDelegate != nullptr && r._effectDelegate->getVertexEffect() != nullptr) {
        _vertexEffect = r._effectDelegate->getVertexEffect();
        _vertexEffect->begin(*r._skeleton);
    }
    _inRange = r._startSlotIndex == -1 && r._endSlotIndex == -1;
    _everySlot = _inRange;
    _plainRegions = _vertexEffect == nullptr && _debug == nullptr;
    scaledNodeSkeleton(r._nodeColor, r._skeleton->getColor(), _nodeSkeleton);
    return true;
}

bool SkeletonDrawing::enterSlotRange(const Slot& slot) {
    const int index = const_cast<Slot&>(slot).getData().getIndex();
    if (_renderer._startSlotIndex >= 0 && _renderer._startSlotIndex == index) _inRange = true;
    if (!_inRange) return false;
    if (_renderer._endSlotIndex >= 0 && _renderer._endSlotIndex == index) _inRange = false;
    return true;
}

template <bool Tint>
SkeletonDrawing::PlainCursor SkeletonDrawing::enterPlain() const {
    constexpr size_t vertexSize = Tint ? sizeof(TintVertex) : sizeof(ColorVertex);
    uint8_t* vertices = _vb->getBuffer();
    uint8_t* indices = _ib->getBuffer();
    PlainCursor cursor{vertices,         vertices + _vb->getCurPos(), vertices + _vbEnd, _vb->getCurPos() / vertexSize,
                       indices,          indices + _ib->getCurPos(),  indices + _ibEnd,  0,
                       _curISegLen,      noBatchTexture(),            _renderer._enableBatch};
    cursor.quads = quadsFitting<Tint>(cursor);
    return cursor;
}

template <bool Tint>
size_t SkeletonDrawing::quadsFitting(const PlainCursor& cursor) {
    constexpr size_t quadVertexBytes = 4 * (Tint ? sizeof(TintVertex) : sizeof(ColorVertex));
    constexpr size_t quadIndexBytes = 6 * sizeof(uint16_t);
    const size_t vertexRoom = bytesBefore(cursor.vertex, cursor.vertexEnd);
    const size_t indexRoom = bytesBefore(cursor.index, cursor.indexEnd);
    const size_t byVertices = vertexRoom / quadVertexBytes;
    const size_t byIndices = indexRoom / quadIndexBytes;
    return byVertices < byIndices ? byVertices : byIndices;
}

void SkeletonDrawing::leavePlain(const PlainCursor& cursor) {
    _vb->move(static_cast<size_t>(cursor.vertex - cursor.vertices) - _vb->getCurPos());
    _ib->move(static_cast<size_t>(cursor.index - cursor.indices) - _ib->getCurPos());
    _curISegLen = cursor.segmentLength;
}

template <bool Tint>
auto SkeletonDrawing::regionColorInputs(Slot& slot, const Color& own, const Color* dark) const {
    const SkeletonRenderer& r = _renderer;
    // Only asked for when the memo's colours differ: gathering them costs a few loads.
    // Without tint the dark word is never written: the slot's dark colour is left out.
    return [&r, &slot, &own, dark, this]() __attribute__((always_inline)) {
        return SlotColorInputs{&r._nodeColor,  &r._skeleton->getColor(),
                               &slot.getColor(), &own,
                               dark,             r._premultipliedAlpha,
                               r._premultipliedAlpha ? nullptr : _nodeSkeleton};
    };
}

// Slots and bones of many skeletons outgrow the caches between update and render, and a slot
// takes less time to draw than a miss takes to come back: slots are asked for kSlotLead draws
// ahead, and their bones' world entries (whose address is in the slot, by then at hand)
// kBoneLead ahead.
// The first of each were asked for before the first slot.
template <bool Tint>
bool SkeletonDrawing::packRegionColors(Slot& slot, const Color& own, PackedColors* colors) {
    const Color* dark = Tint && slot.hasDarkColor() ? &slot.getDarkColor() : nullptr;
    return _regionColors.pack<Tint>(slot.getColor(), own, dark, regionColorInputs<Tint>(slot, own, dark), colors);
}

template <bool Tint>
size_t SkeletonDrawing::drawPlainSlots(Slot** slots, size_t count) {
    PlainCursor cursor = enterPlain<Tint>();
    // Every slot but the last kSlotLead asks for both, with no bound to check on the way.
    size_t i = 0;
    for (; i + kSlotLead < count; ++i) {
        prefetchSlot(slots[i + kSlotLead], Tint);
        prefetchBoneWorld(slots[i + kBoneLead]);
        if (drawPlainSlot<Tint>(*slots[i], cursor)) break;
    }
    if (i + kSlotLead >= count) {
        for (; i < count; ++i) {
            if (i + kBoneLead < count) prefetchBoneWorld(slots[i + kBoneLead]);
            if (drawPlainSlot<Tint>(*slots[i], cursor)) break;
        }
    }
    leavePlain(cursor);
    return i < count ? i + 1 : count;
}

// The general path's checks, for a render with every slot in range, no effect, no debug
// data and no clip yet; regions are written in one pass. Anything else is handed to the
// general functions with the cursor put back first. The checks that end in skipping the
// slot have no effect but that, so their order is free; the colours' bits are compared
// before the alphas are checked, since colours found in the memo have passed those checks.
// Colours not found are packed before the checks and room that come first in the general
// path: those do not change what is packed, and the memo is only a cache.
template <bool Tint>
bool SkeletonDrawing::drawPlainSlot(Slot& slot, PlainCursor& cursor) {
    if (!slot.getBoneWorld().active) return false;
    Attachment* attachment = slot.getAttachment();
    if (attachment == nullptr) return false;
    if (!isExactlyRegion(*attachment)) {
        if (slot.getColor().a == 0) return false;
        leavePlain(cursor);
        const bool clipStarts = drawOtherAttachment(slot, attachment);
        cursor = enterPlain<Tint>();
        return clipStarts;
    }
    auto* region = static_cast<RegionAttachment*>(attachment);
    auto* vertices = static_cast<AttachmentVertices*>(region->getRendererObject());
    if (vertices == nullptr) return false;
    const Color& own = region->getColor();
    const Color* dark = Tint && slot.hasDarkColor() ? &slot.getDarkColor() : nullptr;
    PackedColors colors;
    if (!_regionColors.find<Tint>(slot.getColor(), own, dark, &colors)) {
        if (slot.getColor().a == 0 || own.a == 0) return false;
        if (!_regionColors.packAnew<Tint>(slot.getColor(), own, dark, regionColorInputs<Tint>(slot, own, dark),
                                          &colors)) {
            passUnpackedRegion<Tint>(slot, *region, *vertices, cursor);
            return false;
        }
    }
    // The open batch's page texture has been found to have a GL texture already.
    kite::middleware::Texture2D* texture = vertices->getTexture();
    if (texture != cursor.batchTexture && (texture == nullptr || texture->getNativeTexture() == nullptr)) {
        reportMissingTexture(attachment);
        return false;
    }
    const TriangleData* triangles = vertices->getTriangles();
    const int vertexCount = triangles->vertCount;
    const int indexCount = triangles->indexCount;
    const bool hasIndices = triangles->indices != nullptr;
    // Nearly every region is a quad of two triangles, whose sizes are constants from here.
    if (vertexCount == 4 && indexCount == 6 && hasIndices) {
        writePlainRegion<Tint, 6>(slot, *region, colors, texture, *triangles, cursor);
    } else if (vertexCount != 4 || indexCount <= 0 || !hasIndices) {
        leavePlain(cursor);
        drawRegionAsShape(slot, region, texture->getNativeTexture());
        cursor = enterPlain<Tint>();
    } else {
        writePlainRegion<Tint, 0>(slot, *region, colors, texture, *triangles, cursor);
    }
    return false;
}

// A region of 4 vertices outside a clip: room, colours and batch, then every byte of its
// vertices and indices written once, straight into the mesh buffer. Indices, when not 0, is
// its number of indices known ahead.
template <bool Tint, int Indices>
void SkeletonDrawing::writePlainRegion(Slot& slot, RegionAttachment& region, PackedColors colors,
                                       kite::middleware::Texture2D* texture, const TriangleData& triangles,
                                       PlainCursor& cursor) {
    const int indexCount = Indices != 0 ? Indices : triangles.indexCount;
    constexpr size_t vertexSize = Tint ? sizeof(TintVertex) : sizeof(ColorVertex);
    constexpr size_t vbSize = 4 * vertexSize;
    const size_t ibSize = static_cast<size_t>(indexCount) * sizeof(uint16_t);
    const bool fits = Indices == 6 ? cursor.quads != 0
                                   : vbSize <= bytesBefore(cursor.vertex, cursor.vertexEnd) &&
                                         ibSize <= bytesBefore(cursor.index, cursor.indexEnd);
    if (!fits && !makePlainRoom<Tint>(vbSize, ibSize, cursor)) return;
    // A batch opens where the index stream stands before this region's indices and starts
    // its own count of them. The page texture of the last region that joined the open batch
    // has the batch's texture name for the rest of the render: only the blend mode is left
    // to compare for the regions on it.
    const int blendMode = slot.getData().getBlendMode();
    if (texture != cursor.batchTexture || blendMode != _preBlendMode) joinBatch(texture, blendMode, cursor);
    uint8_t* first = cursor.vertex;
    auto* indices = reinterpret_cast<uint16_t*>(cursor.index);
    const uint16_t* sourceIndices = triangles.indices;
    const auto firstVertex = static_cast<uint16_t>(cursor.vertexNumber);
    writeQuad<vertexSize, Tint>(slot.getBoneWorld().transform(), region.getOffset().buffer(), triangles.vertices,
                                colors, first);
    if (cursor.toWorld) moveToWorld(first, 4);
    writeShiftedIndices(sourceIndices, static_cast<size_t>(indexCount), firstVertex, indices);
    cursor.vertex += vbSize;
    cursor.vertexNumber += 4;
    cursor.index += ibSize;
    cursor.segmentLength += indexCount;
    if (Indices == 6) {
        --cursor.quads;
    } else {
        cursor.quads = quadsFitting<Tint>(cursor);
    }
}

// What a region whose colours do not pack (an alpha product of 0) still does on the general
// path before it finds that out: its missing texture is reported, a shape that is not a quad
// goes the general way, and a quad makes room for itself.
template <bool Tint>
void SkeletonDrawing::passUnpackedRegion(Slot& slot, RegionAttachment& region, AttachmentVertices& vertices,
                                         PlainCursor& cursor) {
    kite::middleware::Texture2D* texture = vertices.getTexture();
    kite::renderer::Texture2D* native = texture != nullptr ? texture->getNativeTexture() : nullptr;
    if (native == nullptr) {
        reportMissingTexture(&region);
        return;
    }
    const TriangleData& triangles = *vertices.getTriangles();
    if (triangles.vertCount != 4 || triangles.indexCount <= 0 || triangles.indices == nullptr) {
        leavePlain(cursor);
        drawRegionAsShape(slot, &region, native);
        cursor = enterPlain<Tint>();
        return;
    }
    constexpr size_t vbSize = 4 * (Tint ? sizeof(TintVertex) : sizeof(ColorVertex));
    const size_t ibSize = static_cast<size_t>(triangles.indexCount) * sizeof(uint16_t);
    if (vbSize <= bytesBefore(cursor.vertex, cursor.vertexEnd) && ibSize <= bytesBefore(cursor.index, cursor.indexEnd)) {
        return;
    }
    makePlainRoom<Tint>(vbSize, ibSize, cursor);
}

template <bool Tint>
bool SkeletonDrawing::makePlainRoom(size_t vbSize, size_t ibSize, PlainCursor& cursor) {
    leavePlain(cursor);
    _vertexCount = 4;
    _vbSize = vbSize;
    _ibSize = ibSize;
    const bool room = makeRoom();
    cursor = enterPlain<Tint>();
    return room;
}

void SkeletonDrawing::joinBatch(kite::middleware::Texture2D* texture, int blendMode, PlainCursor& cursor) {
    kite::renderer::Texture2D* native = texture->getNativeTexture();
    const uint32_t textureName = native->getHandle();
    if (static_cast<int64_t>(textureName) != _preTextureIndex || blendMode != _preBlendMode) {
        leavePlain(cursor);
        openBatch(native, textureName, blendMode);
        cursor.segmentLength = _curISegLen;
    }
    cursor.batchTexture = texture;
}

void SkeletonDrawing::drawSlots(Slot** slots, size_t first, size_t count) {
    size_t i = first;
    for (; i + kSlotLead < count; ++i) {
        prefetchSlot(slots[i + kSlotLead], _renderer._useTint);
        prefetchBoneWorld(slots[i + kBoneLead]);
        drawSlot(*slots[i]);
    }
    for (; i < count; ++i) {
        if (i + kBoneLead < count) prefetchBoneWorld(slots[i + kBoneLead]);
        drawSlot(*slots[i]);
    }
}

bool SkeletonDrawing::drawSlot(Slot& slot) {
    if (!slot.getBoneWorld().active) return false;
    if (drawAttachment(slot)) return true;
    if (_clipper->isClipping()) _clipper->clipEnd(slot);
    return false;
}

bool SkeletonDrawing::drawAttachment(Slot& slot) {
    if (!_everySlot && !enterSlotRange(slot)) return false;
    Attachment* attachment = slot.getAttachment();
    if (attachment == nullptr || slot.getColor().a == 0) return false;
    // Nearly every slot shows a plain region: its shape is made here, where it can stay in
    // registers, and every other attachment goes the general way.
    if (!isExactlyRegion(*attachment)) return drawOtherAttachment(slot, attachment);
    drawTakenShape(slot, Shape::ofRegion(static_cast<RegionAttachment*>(attachment)));
    return false;
}

bool SkeletonDrawing::drawOtherAttachment(Slot& slot, Attachment* attachment) {
    Shape shape;
    if (!shape.take(attachment)) {
        auto* clip = dynamic_cast<ClippingAttachment*>(attachment);
        if (clip == nullptr) return false;
        _clipper->clipStart(slot, clip);
        return true;
    }
    drawTakenShape(slot, shape);
    return false;
}

void SkeletonDrawing::drawTakenShape(Slot& slot, Shape shape) {
    if (shape.vertices == nullptr) return;
    if (shape.color->a == 0) return;
    kite::middleware::Texture2D* texture = shape.vertices->getTexture();
    kite::renderer::Texture2D* native = texture != nullptr ? texture->getNativeTexture() : nullptr;
    if (native == nullptr) {
        reportMissingTexture(shape.attachment());
    } else if (shape.region != nullptr && _plainRegions && !_clipper->isClipping()) {
        drawRegion(slot, shape, native);
    } else {
        drawShape(slot, shape, native);
    }
}

void SkeletonDrawing::reportMissingTexture(Attachment* attachment) {
    if (_renderer._reportedMissingTexture) return;
    _renderer._reportedMissingTexture = true;
    kite::log("Spine: attachment %s has no texture and is not drawn", attachment->getName().buffer());
}

void SkeletonDrawing::drawShape(Slot& slot, Shape shape, kite::renderer::Texture2D* texture) {
    const TriangleData* triangles = shape.vertices->getTriangles();
    if (triangles->vertCount <= 0 || triangles->indexCount <= 0 || triangles->indices == nullptr) return;
    _vertexCount = static_cast<size_t>(triangles->vertCount);
    _vbSize = _vertexCount * _vertexSize;
    _ibSize = static_cast<size_t>(triangles->indexCount) * sizeof(uint16_t);
    if (!makeRoom()) return;
    copyShape(slot, shape);
    if (!computeColors(slot, shape)) return;
    if (_clipper->isClipping()) {
        if (!clip()) return;
    } else {
        colorVertices(_vb->getBuffer() + _vb->getCurPos(), _vertexCount);
    }
    batch(slot, texture);
    commit();
}

bool SkeletonDrawing::makeRoom() {
    // Room in both streams first: either may turn the page, which restarts both.
    _vb->checkSpace(_vbSize, true);
    _ib->checkSpace(_ibSize, true);
    noteRoom();
    return hasRoom(*_vb, _vbSize) && hasRoom(*_ib, _ibSize);
}

void SkeletonDrawing::noteRoom() {
    _vbEnd = roomEnd(*_vb);
    _ibEnd = roomEnd(*_ib);
    // Pages turn only here, where room is made: a turned page takes a batch of its own,
    // which no texture's name matching the last batch's can keep the next draw from.
    if (_meshBuffer->getBufferPos() != _batchPage) _preTextureIndex = -1;
}

// A region outside a clip, with neither vertex effect nor debug data: every byte of its
// vertices and indices is written once, straight into the mesh buffer.
void SkeletonDrawing::drawRegion(Slot& slot, Shape shape, kite::renderer::Texture2D* texture) {
    const TriangleData* triangles = shape.vertices->getTriangles();
    if (triangles->vertCount != 4 || triangles->indexCount <= 0 || triangles->indices == nullptr) {
        drawRegionAsShape(slot, shape.region, texture);
        return;
    }
    const size_t vbSize = 4 * _vertexSize;
    const size_t ibSize = static_cast<size_t>(triangles->indexCount) * sizeof(uint16_t);
    if (_vb->getCurPos() + vbSize > _vbEnd || _ib->getCurPos() + ibSize > _ibEnd) {
        _vertexCount = 4;
        _vbSize = vbSize;
        _ibSize = ibSize;
        if (!makeRoom()) return;
    }
    const SkeletonRenderer& r = _renderer;
    PackedColors colors;
    if (!(r._useTint ? packRegionColors<true>(slot, *shape.color, &colors)
                     : packRegionColors<false>(slot, *shape.color, &colors))) {
        return;
    }
    const size_t vertexOffset = _vb->getCurPos();
    uint8_t* first = _vb->getBuffer() + vertexOffset;
    const float* corners = shape.region->getOffset().buffer();
    // The vertex number the indices start from, divided by a constant: a division by the
    // stride as a variable would cost more than the rest of the quad.
    size_t firstVertex = 0;
    if (r._useTint) {
        writeQuad<sizeof(TintVertex), true>(slot.getBoneWorld().transform(), corners, triangles->vertices, colors,
                                            first);
        firstVertex = vertexOffset / sizeof(TintVertex);
    } else {
        writeQuad<sizeof(ColorVertex), false>(slot.getBoneWorld().transform(), corners, triangles->vertices, colors,
                                              first);
        firstVertex = vertexOffset / sizeof(ColorVertex);
    }
    if (r._enableBatch) moveToWorld(first, 4);
    writeShiftedIndices(triangles->indices, static_cast<size_t>(triangles->indexCount),
                        static_cast<uint16_t>(firstVertex),
                        reinterpret_cast<uint16_t*>(_ib->getBuffer() + _ib->getCurPos()));
    batch(slot, texture);
    _vb->move(vbSize);
    _ib->move(ibSize);
    _curISegLen += triangles->indexCount;
}

void SkeletonDrawing::drawRegionAsShape(Slot& slot, RegionAttachment* region, kite::renderer::Texture2D* texture) {
    drawShape(slot, Shape::ofRegion(region), texture);
}

void SkeletonDrawing::moveToWorld(uint8_t* first, size_t count) const {
    kite::Vec3 world;
    for (size_t i = 0; i < count; ++i) {
        auto* vertex = reinterpret_cast<float*>(first + i * _vertexSize);
        _world->transformVector(vertex[0], vertex[1], 0, 1, &world);
        vertex[0] = world.x;
        vertex[1] = world.y;
    }
}

void SkeletonDrawing::copyShape(Slot& slot, const Shape& shape) {
    const TriangleData* triangles = shape.vertices->getTriangles();
    uint8_t* destination = _vb->getBuffer() + _vb->getCurPos();
    if (_renderer._useTint) {
        for (size_t i = 0; i < _vertexCount; ++i) {
            float* vertex = reinterpret_cast<float*>(destination + i * _vertexSize);
            vertex[2] = triangles->vertices[i].u;
            vertex[3] = triangles->vertices[i].v;
        }
    } else {
        std::memcpy(destination, triangles->vertices, _vbSize);
    }
    auto* positions = reinterpret_cast<float*>(destination);
    shape.computeWorldVertices(slot, positions, _strideFloats);
    std::memcpy(_ib->getBuffer() + _ib->getCurPos(), triangles->indices, _ibSize);
    writeDebugShape(shape);
}

bool SkeletonDrawing::computeColors(Slot& slot, const Shape& shape) {
    const SkeletonRenderer& r = _renderer;
    const Color& skeleton = r._skeleton->getColor();
    const Color& slotColor = slot.getColor();
    const Color& own = *shape.color;
    const float alpha = skeleton.a * slotColor.a * own.a * r._nodeColor.a * 255;
    if (alpha == 0) return false;
    const float multiplier = r._premultipliedAlpha ? alpha : 255;
    const float red = multiplier * r._nodeColor.r * skeleton.r * own.r;
    const float green = multiplier * r._nodeColor.g * skeleton.g * own.g;
    const float blue = multiplier * r._nodeColor.b * skeleton.b * own.b;
    Shape::slotColors(slot, red, green, blue, _color, _darkColor);
    _color[3] = alpha;
    _darkColor[3] = r._premultipliedAlpha ? 255 : 0;
    return true;
}

bool SkeletonDrawing::clip() {
    SkeletonClipping& clipper = *_renderer._clipper;
    float* vertices = vertexAt(_vb->getCurPos());
    auto* indices = reinterpret_cast<unsigned short*>(_ib->getBuffer() + _ib->getCurPos());
    clipper.clipTriangles(vertices, indices, _ibSize / sizeof(uint16_t), vertices + 2, _strideFloats);
    Vector<unsigned short>& clippedTriangles = clipper.getClippedTriangles();
    if (clippedTriangles.size() == 0) return false;
    _vertexCount = clipper.getClippedVertices().size() / 2;
    _vbSize = _vertexCount * _vertexSize;
    _ibSize = clippedTriangles.size() * sizeof(uint16_t);
    _vb->checkSpace(_vbSize, true);
    _ib->checkSpace(_ibSize, true);
    noteRoom();
    if (!hasRoom(*_vb, _vbSize) || !hasRoom(*_ib, _ibSize)) return false;
    std::memcpy(_ib->getBuffer() + _ib->getCurPos(), clippedTriangles.buffer(), _ibSize);
    uint8_t* destination = _vb->getBuffer() + _vb->getCurPos();
    Shape::writeClippedVertices(clipper, destination, _vertexSize);
    colorVertices(destination, _vertexCount);
    return true;
}

void SkeletonDrawing::colorVertices(uint8_t* first, size_t count) {
    if (_vertexEffect != nullptr) {
        colorVerticesThroughEffect(first, count);
        return;
    }
    packColors();
    const uint32_t light = _packedLight;
    const uint32_t dark = _packedDark;
    const bool tint = _renderer._useTint;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* vertex = first + i * _vertexSize;
        std::memcpy(vertex + kColorOffset, &light, 4);
        if (tint) std::memcpy(vertex + kDarkOffset, &dark, 4);
    }
}

void SkeletonDrawing::packColors() {
    // Packed in registers: four byte stores read back as one word would stall. Compared a
    // float at a time for the same reason: the channels were just stored one by one.
    if (!sameBits(_packedColors, _color) || !sameBits(_packedColors + 4, _darkColor)) {
        std::memcpy(_packedColors, _color, sizeof _color);
        std::memcpy(_packedColors + 4, _darkColor, sizeof _darkColor);
        _packedLight = packBytes(_color);
        _packedDark = packBytes(_darkColor);
    }
}

void SkeletonDrawing::colorVerticesThroughEffect(uint8_t* first, size_t count) {
    const bool tint = _renderer._useTint;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* vertex = first + i * _vertexSize;
        uint8_t* light = vertex + kColorOffset;
        uint8_t* dark = vertex + kDarkOffset;
        Color lightColor(_color[0] / 255, _color[1] / 255, _color[2] / 255, _color[3] / 255);
        Color darkColor = tint ? Color(_darkColor[0] / 255, _darkColor[1] / 255, _darkColor[2] / 255,
                                       _darkColor[3] / 255)
                               : Color(0, 0, 0, 0);
        auto* f = reinterpret_cast<float*>(vertex);
        _vertexEffect->transform(f[0], f[1], f[2], f[3], lightColor, darkColor);
        light[0] = toByte(lightColor.r * 255);
        light[1] = toByte(lightColor.g * 255);
        light[2] = toByte(lightColor.b * 255);
        light[3] = toByte(lightColor.a * 255);
        if (tint) {
            dark[0] = toByte(darkColor.r * 255);
            dark[1] = toByte(darkColor.g * 255);
            dark[2] = toByte(darkColor.b * 255);
            dark[3] = toByte(_darkColor[3]);
        }
    }
}

void SkeletonDrawing::batch(Slot& slot, kite::renderer::Texture2D* texture) {
    const uint32_t textureName = texture->getHandle();
    const int blendMode = slot.getData().getBlendMode();
    if (static_cast<int64_t>(textureName) != _preTextureIndex || blendMode != _preBlendMode) {
        openBatch(texture, textureName, blendMode);
    }
}

void SkeletonDrawing::closeBatch() {
    if (_preISegWritePos == -1) return;
    _assembler->updateIARange(static_cast<size_t>(_materialLen - 1), _preISegWritePos, _curISegLen);
}

void SkeletonDrawing::openBatch(kite::renderer::Texture2D* texture, uint32_t textureName, int blendMode) {
    SkeletonRenderer& r = _renderer;
    closeBatch();
    const auto index = static_cast<size_t>(_materialLen);
    r._batchEffects.prepare(_assembler, index, r._effect,
                            {texture, textureName, blendMode, r._useTint, r._enableBatch, r._premultipliedAlpha});
    _preISegWritePos = static_cast<int>(_ib->getCurPos() / sizeof(uint16_t));
    const size_t page = _meshBuffer->getBufferPos();
    _assembler->updateIABuffer(index, _meshBuffer->getGLVB(page), _meshBuffer->getGLIB(page));
    _preBlendMode = blendMode;
    _curISegLen = 0;
    ++_materialLen;
    _preTextureIndex = textureName;
    _batchPage = page;
}

void SkeletonDrawing::commit() {
    if (_vbSize == 0 || _ibSize == 0) return;
    const size_t vertexOffset = _vb->getCurPos();
    uint8_t* first = _vb->getBuffer() + vertexOffset;
    if (_renderer._enableBatch) moveToWorld(first, _vertexCount);
    if (vertexOffset >= _vertexSize && _ibSize > 1) {
        const auto shift = static_cast<uint16_t>(vertexOffset / _vertexSize);
        auto* indices = reinterpret_cast<uint16_t*>(_ib->getBuffer() + _ib->getCurPos());
        for (size_t i = 0; i < _ibSize / sizeof(uint16_t); ++i) indices[i] = static_cast<uint16_t>(indices[i] + shift);
    }
    _vb->move(_vbSize);
    _ib->move(_ibSize);
    _curISegLen += static_cast<int>(_ibSize / sizeof(uint16_t));
}

void SkeletonDrawing::writeDebugShape(const Shape& shape) {
    if (_debug == nullptr) return;
    const size_t vertexBase = _vb->getCurPos();
    if (shape.region != nullptr && _renderer._debugSlots) {
        _debug->writeFloat32(1);
        _debug->writeFloat32(8);
        for (size_t i = 0; i < 4; ++i) {
            const float* vertex = vertexAt(vertexBase + i * _vertexSize);
            _debug->writeFloat32(vertex[0]);
            _debug->writeFloat32(vertex[1]);
        }
    } else if (shape.mesh != nullptr && _renderer._debugMesh) {
        const size_t indexCount = _ibSize / sizeof(uint16_t);
        const auto* indices = reinterpret_cast<const uint16_t*>(_ib->getBuffer() + _ib->getCurPos());
        _debug->writeFloat32(2);
        _debug->writeFloat32(static_cast<float>(indexCount * 2));
        for (size_t i = 0; i < indexCount; ++i) {
            const size_t vertexIndex = indices[i] < _vertexCount ? indices[i] : 0;
            const float* vertex = vertexAt(vertexBase + vertexIndex * _vertexSize);
            _debug->writeFloat32(vertex[0]);
            _debug->writeFloat32(vertex[1]);
        }
    }
}

void SkeletonDrawing::writeDebugBones() {
    if (_debug == nullptr) return;
    Vector<Bone*>& bones = _renderer._skeleton->getBones();
    _debug->writeFloat32(3);
    _debug->writeFloat32(static_cast<float>(bones.size() * 4));
    for (size_t i = 0; i < bones.size(); ++i) {
        Bone& bone = *bones[i];
        const float length = bone.getData().getLength();
        _debug->writeFloat32(bone.getWorldX());
        _debug->writeFloat32(bone.getWorldY());
        _debug->writeFloat32(length * bone.getA() + bone.getWorldX());
        _debug->writeFloat32(length * bone.getC() + bone.getWorldY());
    }
}

void SkeletonDrawing::finishDebug() {
    if (_debug == nullptr) return;
    if (_debug->isOutRange()) {
        _debug->reset();
        kite::log("Spine debug data is too large, debug buffer has no space to put in it!!!!!!!!!!");
        kite::log("You can adjust MAX_DEBUG_BUFFER_SIZE macro");
    }
    _debug->writeFloat32(0);
}

}  // namespace spine
