#include "dragonbones/integration/KiteArmatureDisplay.h"

#include "dragonbones/integration/AttachUtilBase.h"
#include "dragonbones/integration/IndexOffset.h"
#include "dragonbones/integration/KiteSlot.h"
#include "dragonbones/integration/KiteTextureData.h"
#include "dragonbones/integration/RealTimeAttachUtil.h"
#include "dragonbones/integration/RetainedPointer.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/core/Prefetch.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "foundation/Log.h"
#include "middleware/ColorByte.h"
#include "foundation/math/Mat4.h"
#include "middleware/IOTypedArray.h"
#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"
#include "middleware/SpriteFrame.h"
#include "middleware/Texture2D.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/gfx/Texture2D.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/NodeProxy.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dragonBones {

using kite::middleware::colorByte;

using kite::middleware::MiddlewareManager;

namespace {
constexpr int kFloat32Array = 8;  // se::Object::TypedArrayType::FLOAT32
constexpr int kVertexFormat = 5;
constexpr size_t kVertexBytes = sizeof(SlotVertex);
constexpr float kMinDebugBoneLength = 5.0f;
}  // namespace

struct KiteArmatureDisplay::WorldPlane {
    float x[2];      // w[0], w[1]
    float y[2];      // w[4], w[5]
    float zero2[2];  // w[8] * 0, w[9] * 0
    float zero3[2];  // w[12] * 0, w[13] * 0
    float one3[2];   // w[12] * 1, w[13] * 1
};

struct KiteArmatureDisplay::Pass {
    kite::middleware::MeshBuffer* meshBuffer = nullptr;
    kite::middleware::IOBuffer* vb = nullptr;
    kite::middleware::IOBuffer* ib = nullptr;
    const kite::Mat4* world = nullptr;
    WorldPlane plane = {};
    float nodeOpacity = 255;
    // The vertex colour of the last slot written: most slots of an armature share their
    // colour and opacity, and the colour does not change within a pass otherwise.
    bool colorKnown = false;
    kite::Color4B colorSlot;
    float colorParentOpacity = 0;
    kite::Color4B color;
};

namespace {

// What checkSpace does nothing for: the bytes fit the page and the store.
bool fitsWithoutChange(const kite::middleware::IOBuffer& buffer, size_t bytes) {
    const size_t need = buffer.getCurPos() + bytes;
    return (buffer.getMaxSize() == 0 || need <= buffer.getMaxSize()) && need <= buffer.getCapacity();
}

void makeRoom(kite::middleware::IOBuffer& buffer, size_t bytes) {
    if (!fitsWithoutChange(buffer, bytes)) buffer.checkSpace(bytes, true);
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// All four bytes in one compare.
bool sameColor(const kite::Color4B& a, const kite::Color4B& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

#if defined(__SSE2__)
static_assert(offsetof(Matrix, b) == sizeof(float) && offsetof(Matrix, c) == 2 * sizeof(float) &&
                  offsetof(Matrix, d) == 3 * sizeof(float) && offsetof(Matrix, ty) == offsetof(Matrix, tx) + sizeof(float),
              "a plane matrix is loaded as a, b, c, d then tx, ty");

// A plane matrix in two registers: a, b, c, d in one, tx and ty in the low lanes of the
// other (the high lanes are never read back).
struct PlaneLanes {
    __m128 abcd;
    __m128 t;
};

PlaneLanes planeLanes(const Matrix& m) {
    // tx and ty are only 4-byte aligned: the 64-bit integer move takes any address.
    return {_mm_loadu_ps(&m.a), _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&m.tx)))};
}

void storePlane(const PlaneLanes& lanes, Matrix& m) {
    _mm_storeu_ps(&m.a, lanes.abcd);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&m.tx), _mm_castps_si128(lanes.t));
}

// The node's plane entries laid out so that one product row serves a, b, c, d at once:
// lanes 0 and 2 take row 0, lanes 1 and 3 row 1.
struct WorldLanes {
    __m128 x;
    __m128 y;
    __m128 zero2;
    __m128 zero3;
    __m128 one3;
};

WorldLanes worldLanes(const float* w) {
    const float zero2[2] = {w[8] * 0.0f, w[9] * 0.0f};
    const float zero3[2] = {w[12] * 0.0f, w[13] * 0.0f};
    const float one3[2] = {w[12] * 1.0f, w[13] * 1.0f};
    WorldLanes lanes;
    lanes.x = _mm_setr_ps(w[0], w[1], w[0], w[1]);
    lanes.y = _mm_setr_ps(w[4], w[5], w[4], w[5]);
    lanes.zero2 = _mm_setr_ps(zero2[0], zero2[1], zero2[0], zero2[1]);
    lanes.zero3 = _mm_setr_ps(zero3[0], zero3[1], zero3[0], zero3[1]);
    lanes.one3 = _mm_setr_ps(one3[0], one3[1], one3[0], one3[1]);
    return lanes;
}

// slotPlane's sums lane by lane, in its order: (x s0 + y s1 + zero2) + zero3 for a, b, c,
// d and + one3 in place of zero3 for tx, ty.
PlaneLanes slotPlaneLanes(const Matrix& s, const WorldLanes& w) {
    const __m128 m = _mm_loadu_ps(&s.a);
    const __m128 first = _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 2, 0, 0));   // a a c c
    const __m128 second = _mm_shuffle_ps(m, m, _MM_SHUFFLE(3, 3, 1, 1));  // b b d d
    PlaneLanes lanes;
    lanes.abcd = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(w.x, first), _mm_mul_ps(w.y, second)), w.zero2), w.zero3);
    const __m128 tx = _mm_set1_ps(s.tx);
    const __m128 ty = _mm_set1_ps(s.ty);
    lanes.t = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(w.x, tx), _mm_mul_ps(w.y, ty)), w.zero2), w.one3);
    return lanes;
}

// transformVertices' loop on a matrix already in registers.
void placeVertices(const SlotVertex* local, size_t vertexCount, const PlaneLanes& m, const kite::Color4B& color,
                   uint8_t* out) {
    // From registers straight into the output: a whole vertex assembled on the stack first
    // is read back wider than it was written, which stalls every vertex on store forwarding.
    const kite::Color4B shade = color;
    // x and y in lanes 0 and 1 (a x + c y + tx, b x + d y + ty, in the scalar order), u and
    // v kept from the local vertex in lanes 2 and 3.
    const __m128 ab = m.abcd;
    const __m128 cd = _mm_movehl_ps(m.abcd, m.abcd);
    for (size_t i = 0; i < vertexCount; ++i) {
        const __m128 in = _mm_loadu_ps(&local[i].x);
        const __m128 xs = _mm_shuffle_ps(in, in, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 ys = _mm_shuffle_ps(in, in, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 placed = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ab, xs), _mm_mul_ps(cd, ys)), m.t);
        uint8_t* vertex = out + i * kVertexBytes;
        _mm_storeu_ps(reinterpret_cast<float*>(vertex), _mm_shuffle_ps(placed, in, _MM_SHUFFLE(3, 2, 1, 0)));
        std::memcpy(vertex + 4 * sizeof(float), &shade, sizeof shade);
    }
}
#endif

}  // namespace

KiteArmatureDisplay* KiteArmatureDisplay::create() {
    auto* display = new (std::nothrow) KiteArmatureDisplay();
    if (display != nullptr) display->autorelease();
    return display;
}

KiteArmatureDisplay::~KiteArmatureDisplay() {
    dispose(true);
    delete _debugBones;
    _debugBones = nullptr;
    dropRetained(&_attachUtil);
    _realTimeAttachUtil = nullptr;
    dropRetained(&_nodeProxy);
    dropRetained(&_effect);
}

void KiteArmatureDisplay::dbInit(Armature* armature) { _armature = armature; }

void KiteArmatureDisplay::dbClear() {
    _armature = nullptr;
    // Balances the reference the factory took when it built the armature.
    release();
}

void KiteArmatureDisplay::dispose(bool) {
    if (_armature == nullptr) return;
    Armature* armature = _armature;
    _armature = nullptr;
    armature->dispose();
}

Animation* KiteArmatureDisplay::getAnimation() const {
    return _armature != nullptr ? _armature->getAnimation() : nullptr;
}

unsigned int KiteArmatureDisplay::getRenderOrder() const {
    return _nodeProxy != nullptr ? _nodeProxy->getRenderOrder() : 0;
}

KiteArmatureDisplay* KiteArmatureDisplay::getRootDisplay() {
    if (_armature == nullptr) return this;
    Armature* armature = _armature;
    while (armature->getParent() != nullptr && armature->getParent()->getArmature() != nullptr) {
        armature = armature->getParent()->getArmature();
    }
    if (armature == _armature) return this;
    return static_cast<KiteArmatureDisplay*>(armature->getDisplay());
}

kite::Vec2 KiteArmatureDisplay::convertToRootSpace(const kite::Vec2& point) const {
    if (_armature == nullptr || _armature->getParent() == nullptr) return point;
    auto* slot = static_cast<KiteSlot*>(_armature->getParent());
    slot->updateWorldMatrix();
    const kite::Mat4 world = slot->getWorldMatrix();
    const float* m = world.m;
    return kite::Vec2(m[0] * point.x + m[4] * point.y + m[12], m[1] * point.x + m[5] * point.y + m[13]);
}

bool KiteArmatureDisplay::hasDBEventListener(const std::string& type) const {
    return _listenedTypes.find(type) != _listenedTypes.end();
}

void KiteArmatureDisplay::dispatchDBEvent(const std::string& type, EventObject* value) {
    if (!hasDBEventListener(type) || !_dbEventCallback) return;
    // The callback may replace itself; the running copy stays valid.
    EventCallback callback = _dbEventCallback;
    callback(value);
}

void KiteArmatureDisplay::addDBEventListener(const std::string& type, const std::function<void(EventObject*)>&) {
    _listenedTypes[type] = true;
}

void KiteArmatureDisplay::removeDBEventListener(const std::string& type, const std::function<void(EventObject*)>&) {
    _listenedTypes.erase(type);
}

void KiteArmatureDisplay::setColor(const kite::Color4B& color) { _displayColor = kite::Color4F(color); }

se::Object* KiteArmatureDisplay::getDebugData() const {
    return _debugBones != nullptr ? _debugBones->getTypeArray() : nullptr;
}

void KiteArmatureDisplay::bindNodeProxy(kite::renderer::NodeProxy* node) { replaceRetained(&_nodeProxy, node); }

void KiteArmatureDisplay::setEffect(kite::renderer::EffectVariant* effect) { replaceRetained(&_effect, effect); }

void KiteArmatureDisplay::setAttachUtil(AttachUtilBase* util) {
    replaceRetained(&_attachUtil, util);
    _realTimeAttachUtil = dynamic_cast<RealTimeAttachUtil*>(_attachUtil);
}

bool KiteArmatureDisplay::beginRender() {
    if (_nodeProxy == nullptr || _effect == nullptr) return false;
    // Only a custom assembler takes batches; any other kind is not ours to drive.
    _assembler = dynamic_cast<kite::renderer::CustomAssembler*>(_nodeProxy->getAssembler());
    if (_assembler == nullptr) return false;
    _assembler->reset();
    _assembler->setUseModel(!_batchEnabled);
    if (_armature == nullptr) return false;
    // A child armature is written by its root's display.
    if (_armature->getParent() != nullptr) return false;
    return MiddlewareManager::getInstance()->isRendering();
}

void KiteArmatureDisplay::dbRender() {
    if (!beginRender()) return;
    _batchBlendMode = _batchTextureIndex = _slotTextureIndex = _batchIndexStart = -1;
    _batchIndexCount = _batchCount = 0;
    Pass pass;
    pass.meshBuffer = MiddlewareManager::getInstance()->getMeshBuffer(kVertexFormat);
    pass.vb = &pass.meshBuffer->getVB();
    pass.ib = &pass.meshBuffer->getIB();
    pass.world = &_nodeProxy->getWorldMatrix();
    pass.plane = worldPlane(pass.world->m);
    pass.nodeOpacity = _nodeProxy->getRealOpacity();
    _batchPage = pass.meshBuffer->getBufferPos();
    if (blockHolds()) {
        emitBlock(pass);
    } else {
        writeArmature(pass, _armature, 1.0f);
    }
    closeBatch();
    if (_realTimeAttachUtil != nullptr) _realTimeAttachUtil->updateAttachedNodes(_nodeProxy, _armature);
    if (_debugBonesEnabled) writeDebugBones();
}

void KiteArmatureDisplay::writeArmature(Pass& pass, Armature* armature, float parentOpacity) {
    const bool root = armature->getParent() == nullptr;
    const std::vector<Slot*>& slots = armature->getSlots();
    const size_t count = slots.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + 6 < count) static_cast<KiteSlot*>(slots[i + 6])->prefetchForRender();
        if (i + 3 < count) static_cast<KiteSlot*>(slots[i + 3])->prefetchGeometry();
        auto* slot = static_cast<KiteSlot*>(slots[i]);
        if (!slot->getVisible()) continue;
        if (root) {
            slot->updateRootWorldMatrix();
        } else {
            slot->updateWorldMatrix();
        }
        if (Armature* child = slot->getChildArmature()) {
            writeArmature(pass, child, parentOpacity * slot->getColor().a / 255.0f);
            continue;
        }
        writeSlot(pass, slot, parentOpacity);
    }
}

void KiteArmatureDisplay::writeSlot(Pass& pass, KiteSlot* slot, float parentOpacity) {
    kite::middleware::Texture2D* texture = slot->getTexture();
    if (texture == nullptr || texture->getNativeTexture() == nullptr) return;
    kite::renderer::Texture2D* native = texture->getNativeTexture();
    _slotTextureIndex = static_cast<int32_t>(native->getHandle());
    const size_t vertexCount = slot->getVertexCount();
    const size_t indexCount = slot->getIndexCount();
    // Room in both streams first: either one running out turns the page for both, and
    // the vertex number the indices start from is only known after that.
    makeRoom(*pass.vb, vertexCount * kVertexBytes);
    makeRoom(*pass.ib, indexCount * sizeof(uint16_t));
    const bool turnedPage = pass.meshBuffer->getBufferPos() != _batchPage;
    if (_batchTextureIndex != _slotTextureIndex || _batchBlendMode != static_cast<int32_t>(slot->_blendMode) ||
        turnedPage) {
        startBatch(pass, static_cast<int32_t>(slot->_blendMode), native);
    }
    const kite::Color4B color = vertexColor(pass, slot->getColor(), parentOpacity);
    const Matrix m = slotPlane(slot->getWorldPlane(), pass.plane, _batchEnabled);
    const size_t vertexOffset = pass.vb->getCurPos() / kVertexBytes;
    writeVertices(*pass.vb, slot->getLocalVertices(), vertexCount, m, color);
    slot->markDrawn(m, color);
    writeIndices(*pass.ib, slot->getIndices(), indexCount, vertexOffset);
    _batchIndexCount += static_cast<int32_t>(indexCount);
}

// Vertices are two-dimensional: of the node x slot product only the plane's entries are
// needed (a, b, c, d, tx, ty: the column-major places 0, 1, 4, 5, 12, 13). Row `row` of
// the product is w[row] r0 + w[4 + row] r1 + w[8 + row] r2 + w[12 + row] r3 for a column
// (r0, r1, r2, r3) of the slot's 4x4 form, whose columns are (a, b, 0, 0), (c, d, 0, 0) and
// (tx, ty, 0, 1): the terms with the constant entries are the same for every slot of a
// node, so they are taken once, in the same order of additions.
KiteArmatureDisplay::WorldPlane KiteArmatureDisplay::worldPlane(const float* w) {
    WorldPlane plane;
    for (int row = 0; row < 2; ++row) {
        plane.x[row] = w[row];
        plane.y[row] = w[4 + row];
        plane.zero2[row] = w[8 + row] * 0.0f;
        plane.zero3[row] = w[12 + row] * 0.0f;
        plane.one3[row] = w[12 + row] * 1.0f;
    }
    return plane;
}

// Returned in registers rather than written into a 4x4 array that is then read back with
// wider loads.
Matrix KiteArmatureDisplay::slotPlane(const Matrix& s, const WorldPlane& w, bool batchEnabled) {
    if (!batchEnabled) return s;
    Matrix m;
    m.a = w.x[0] * s.a + w.y[0] * s.b + w.zero2[0] + w.zero3[0];
    m.b = w.x[1] * s.a + w.y[1] * s.b + w.zero2[1] + w.zero3[1];
    m.c = w.x[0] * s.c + w.y[0] * s.d + w.zero2[0] + w.zero3[0];
    m.d = w.x[1] * s.c + w.y[1] * s.d + w.zero2[1] + w.zero3[1];
    m.tx = w.x[0] * s.tx + w.y[0] * s.ty + w.zero2[0] + w.one3[0];
    m.ty = w.x[1] * s.tx + w.y[1] * s.ty + w.zero2[1] + w.one3[1];
    return m;
}

void KiteArmatureDisplay::dbUpdate() { prepareBlock(); }

// Run at the end of the armature's advance, while its slots are still in cache: the render
// then copies the block out instead of walking every armature's slots a second time. Only
// root armatures without child armatures are prepared (children are written through their
// parent's slots with the parent's opacity). The slots' world matrices and drawn records are
// settled here, as the render would: only the engine reads them back, after the render.
void KiteArmatureDisplay::prepareBlock() {
    _block.valid = false;
    if (_nodeProxy == nullptr || _effect == nullptr || _armature == nullptr || _armature->getParent() != nullptr) {
        return;
    }
    const std::vector<Slot*>& slots = _armature->getSlots();
    const size_t count = slots.size();
    for (size_t i = 0; i < count; ++i) {
        if (slots[i]->getVisible() && slots[i]->getChildArmature() != nullptr) return;
    }
    Block& block = _block;
    block.textures.clear();
    block.slots.clear();
    block.vertexCount = 0;
    block.indexCount = 0;
    std::memcpy(block.world, _nodeProxy->getWorldMatrix().m, sizeof block.world);
    block.nodeOpacity = _nodeProxy->getRealOpacity();
    block.displayColor = _displayColor;
    block.batchEnabled = _batchEnabled;
    block.opacityModifyRGB = _opacityModifyRGB;
    Pass pass;
    pass.nodeOpacity = block.nodeOpacity;
#if defined(__SSE2__)
    const WorldLanes world = worldLanes(block.world);
#else
    const WorldPlane plane = worldPlane(block.world);
#endif
    for (size_t i = 0; i < count; ++i) {
        if (i + 3 < count) static_cast<KiteSlot*>(slots[i + 3])->prefetchGeometry();
        auto* slot = static_cast<KiteSlot*>(slots[i]);
        if (!slot->getVisible()) continue;
        slot->updateRootWorldMatrix();
        const uint32_t texture = blockTexture(slot->getTextureData());
        if (block.textures[texture].native == nullptr) continue;
        // Filled in place: a record built aside and copied in is read back with wider loads
        // than its fields were written with.
        BlockSlot& entry = block.slots.emplace_back();
        entry.slot = slot;
        entry.texture = texture;
        entry.blendMode = static_cast<int32_t>(slot->_blendMode);
        entry.vertexCount = slot->getVertexCount();
        entry.indexCount = slot->getIndexCount();
        const kite::Color4B color = vertexColor(pass, slot->getColor(), 1.0f);
#if defined(__SSE2__)
        const PlaneLanes lanes =
            block.batchEnabled ? slotPlaneLanes(slot->getWorldPlane(), world) : planeLanes(slot->getWorldPlane());
        Matrix m;
        storePlane(lanes, m);
#else
        const Matrix m = slotPlane(slot->getWorldPlane(), plane, block.batchEnabled);
#endif
        slot->markDrawn(m, color);
        // The store only grows: after the first frames nothing is cleared or filled twice.
        const size_t vertexStart = block.vertexCount;
        block.vertexCount += entry.vertexCount;
        if (block.vertices.size() < block.vertexCount) block.vertices.resize(block.vertexCount);
        const SlotVertex* local = slot->getLocalVertices();
#if defined(__SSE2__)
        placeVertices(local, entry.vertexCount, lanes, color,
                      reinterpret_cast<uint8_t*>(block.vertices.data() + vertexStart));
#else
        transformVertices(local, entry.vertexCount, m, color,
                          reinterpret_cast<uint8_t*>(block.vertices.data() + vertexStart));
#endif
        // Numbered from the block's first vertex, so the render moves all of them at once.
        const size_t indexStart = block.indexCount;
        block.indexCount += entry.indexCount;
        if (block.indices.size() < block.indexCount) block.indices.resize(block.indexCount);
        offsetIndices(slot->getIndices(), entry.indexCount, static_cast<uint16_t>(vertexStart),
                      reinterpret_cast<uint8_t*>(block.indices.data() + indexStart));
    }
    block.armature = _armature;
    block.epoch = _armature->getRenderEpoch();
    block.valid = true;
}

// The place of the slot's texture in the block's list: slots in a row mostly share one.
uint32_t KiteArmatureDisplay::blockTexture(TextureData* textureData) {
    const std::vector<BlockTexture>& textures = _block.textures;
    if (!textures.empty() && textures.back().textureData == textureData) {
        return static_cast<uint32_t>(textures.size() - 1);
    }
    return newBlockTexture(textureData);
}

uint32_t KiteArmatureDisplay::newBlockTexture(TextureData* textureData) {
    std::vector<BlockTexture>& textures = _block.textures;
    BlockTexture entry;
    entry.textureData = textureData;
    const auto* kiteTexture = static_cast<const KiteTextureData*>(textureData);
    entry.frame = kiteTexture != nullptr ? kiteTexture->getSpriteFrame() : nullptr;
    entry.texture = entry.frame != nullptr ? entry.frame->getTexture() : nullptr;
    entry.native = entry.texture != nullptr ? entry.texture->getNativeTexture() : nullptr;
    entry.handle = entry.native != nullptr ? entry.native->getHandle() : 0;
    textures.push_back(entry);
    return static_cast<uint32_t>(textures.size() - 1);
}

// Whether the render would write exactly the block: nothing the slots draw changed since
// (the armature's epoch), and the node, the display's settings and the textures are the same.
bool KiteArmatureDisplay::blockHolds() const {
    const Block& block = _block;
    if (!block.valid || block.armature != _armature || block.epoch != _armature->getRenderEpoch()) return false;
    if (std::memcmp(block.world, _nodeProxy->getWorldMatrix().m, sizeof block.world) != 0) return false;
    if (!sameBits(block.nodeOpacity, _nodeProxy->getRealOpacity())) return false;
    if (std::memcmp(&block.displayColor, &_displayColor, sizeof _displayColor) != 0) return false;
    if (block.batchEnabled != _batchEnabled || block.opacityModifyRGB != _opacityModifyRGB) return false;
    for (const BlockTexture& entry : block.textures) {
        const auto* textureData = static_cast<const KiteTextureData*>(entry.textureData);
        kite::middleware::SpriteFrame* frame = textureData != nullptr ? textureData->getSpriteFrame() : nullptr;
        if (frame != entry.frame) return false;
        kite::middleware::Texture2D* texture = frame != nullptr ? frame->getTexture() : nullptr;
        if (texture != entry.texture) return false;
        kite::renderer::Texture2D* native = texture != nullptr ? texture->getNativeTexture() : nullptr;
        if (native != entry.native) return false;
        if (native != nullptr && native->getHandle() != entry.handle) return false;
    }
    return true;
}

// writeArmature's walk over the prepared block: the same room checks, batches and writes in
// the same order.
void KiteArmatureDisplay::emitBlock(Pass& pass) {
    const Block& block = _block;
    const SlotVertex* vertices = block.vertices.data();
    kite::middleware::IOBuffer& vb = *pass.vb;
    kite::middleware::IOBuffer& ib = *pass.ib;
    const size_t blockVertexBytes = block.vertexCount * kVertexBytes;
    if (fitsWithoutChange(vb, blockVertexBytes) && fitsWithoutChange(ib, block.indexCount * sizeof(uint16_t))) {
        // The whole block fits the page: no slot's room check would turn it, so vertices
        // and indices go in one pass each and only the batches are walked slot by slot.
        offsetIndices(block.indices.data(), block.indexCount, static_cast<uint16_t>(vb.getCurPos() / kVertexBytes),
                      ib.getBuffer() + ib.getCurPos());
        std::memcpy(vb.getBuffer() + vb.getCurPos(), vertices, blockVertexBytes);
        vb.move(blockVertexBytes);
        for (const BlockSlot& entry : block.slots) {
            const BlockTexture& texture = block.textures[entry.texture];
            _slotTextureIndex = static_cast<int32_t>(texture.handle);
            if (_batchTextureIndex != _slotTextureIndex || _batchBlendMode != entry.blendMode) {
                startBatch(pass, entry.blendMode, texture.native);
            }
            ib.move(entry.indexCount * sizeof(uint16_t));
            _batchIndexCount += static_cast<int32_t>(entry.indexCount);
        }
        return;
    }
    // A page turns within the block: slot by slot, as writeArmature does.
    for (const BlockSlot& entry : block.slots) {
        const BlockTexture& texture = block.textures[entry.texture];
        _slotTextureIndex = static_cast<int32_t>(texture.handle);
        const size_t vertexBytes = entry.vertexCount * kVertexBytes;
        const size_t indexCount = entry.indexCount;
        makeRoom(vb, vertexBytes);
        makeRoom(ib, indexCount * sizeof(uint16_t));
        const bool turnedPage = pass.meshBuffer->getBufferPos() != _batchPage;
        if (_batchTextureIndex != _slotTextureIndex || _batchBlendMode != entry.blendMode || turnedPage) {
            startBatch(pass, entry.blendMode, texture.native);
        }
        const size_t vertexOffset = vb.getCurPos() / kVertexBytes;
        if (vb.getCurPos() + vertexBytes > vb.getCapacity()) {
            vb.writeBytes(entry.slot->getLocalVertices(), vertexBytes);  // refused like any write past the end
        } else {
            std::memcpy(vb.getBuffer() + vb.getCurPos(), vertices, vertexBytes);
            vb.move(vertexBytes);
        }
        // The slot's own indices: the block's count from the block's first vertex.
        writeIndices(ib, entry.slot->getIndices(), indexCount, vertexOffset);
        vertices += entry.vertexCount;
        _batchIndexCount += static_cast<int32_t>(indexCount);
    }
}

kite::Color4B KiteArmatureDisplay::vertexColor(Pass& pass, const kite::Color4B& slotColor, float parentOpacity) const {
    if (pass.colorKnown && sameColor(pass.colorSlot, slotColor) && sameBits(pass.colorParentOpacity, parentOpacity)) {
        return pass.color;
    }
    return newVertexColor(pass, slotColor, parentOpacity);
}

kite::Color4B KiteArmatureDisplay::newVertexColor(Pass& pass, const kite::Color4B& slotColor,
                                                  float parentOpacity) const {
    const float alpha = pass.nodeOpacity / 255.0f * slotColor.a * parentOpacity;
    const float multiplier = _opacityModifyRGB ? alpha / 255.0f : 1.0f;
    pass.color = kite::Color4B(colorByte(_displayColor.r * slotColor.r * multiplier),
                               colorByte(_displayColor.g * slotColor.g * multiplier),
                               colorByte(_displayColor.b * slotColor.b * multiplier), colorByte(alpha));
    pass.colorKnown = true;
    pass.colorSlot = slotColor;
    pass.colorParentOpacity = parentOpacity;
    return pass.color;
}

// The slot's indices moved to the vertex number its vertices start at.
void KiteArmatureDisplay::writeIndices(kite::middleware::IOBuffer& ib, const uint16_t* indices, size_t indexCount,
                                       size_t vertexOffset) {
    const size_t bytes = indexCount * sizeof(uint16_t);
    if (ib.getCurPos() + bytes > ib.getCapacity()) {
        // Refused like any write past the end: as many as fit, then the overflow mark.
        if (vertexOffset == 0) {
            ib.writeBytes(indices, bytes);
        } else {
            for (size_t i = 0; i < indexCount; ++i) ib.writeUint16(static_cast<uint16_t>(indices[i] + vertexOffset));
        }
        return;
    }
    offsetIndices(indices, indexCount, static_cast<uint16_t>(vertexOffset), ib.getBuffer() + ib.getCurPos());
    ib.move(bytes);
}

// Straight into the vertex stream: the slot's own copy of its drawn vertices is only made
// when someone reads it.
void KiteArmatureDisplay::writeVertices(kite::middleware::IOBuffer& vb, const SlotVertex* local, size_t vertexCount,
                                        const Matrix& m, const kite::Color4B& color) {
    const size_t bytes = vertexCount * kVertexBytes;
    if (vb.getCurPos() + bytes > vb.getCapacity()) {
        vb.writeBytes(local, bytes);  // refused like any write past the end: marks the overflow
        return;
    }
    transformVertices(local, vertexCount, m, color, vb.getBuffer() + vb.getCurPos());
    vb.move(bytes);
}

void KiteArmatureDisplay::transformVertices(const SlotVertex* local, size_t vertexCount, const Matrix& m,
                                            const kite::Color4B& color, uint8_t* out) {
#if defined(__SSE2__)
    placeVertices(local, vertexCount, planeLanes(m), color, out);
#else
    const kite::Color4B shade = color;
    const float a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx, ty = m.ty;
    for (size_t i = 0; i < vertexCount; ++i) {
        const SlotVertex& in = local[i];
        const float placed[4] = {a * in.x + c * in.y + tx, b * in.x + d * in.y + ty, in.u, in.v};
        uint8_t* vertex = out + i * kVertexBytes;
        std::memcpy(vertex, placed, sizeof placed);
        std::memcpy(vertex + sizeof placed, &shade, sizeof shade);
    }
#endif
}

void KiteArmatureDisplay::startBatch(Pass& pass, int32_t blendMode, kite::renderer::Texture2D* texture) {
    closeBatch();
    BatchEffects::Batch batch;
    batch.texture = texture;
    batch.textureName = static_cast<uint32_t>(_slotTextureIndex);
    batch.blendMode = static_cast<int>(blendMode);
    batch.batchEnabled = _batchEnabled;
    batch.premultipliedAlpha = _opacityModifyRGB;
    const auto index = static_cast<size_t>(_batchCount);
    _batchEffects.apply(_assembler, index, _effect, batch);
    _batchIndexStart = static_cast<int32_t>(pass.ib->getCurPos() / sizeof(uint16_t));
    _batchPage = pass.meshBuffer->getBufferPos();
    _assembler->updateIABuffer(index, pass.meshBuffer->getGLVB(_batchPage), pass.meshBuffer->getGLIB(_batchPage));
    _batchBlendMode = batch.blendMode;
    _batchTextureIndex = _slotTextureIndex;
    _batchIndexCount = 0;
    ++_batchCount;
}

void KiteArmatureDisplay::closeBatch() {
    if (_batchIndexStart == -1) return;
    _assembler->updateIARange(static_cast<size_t>(_batchCount - 1), _batchIndexStart, _batchIndexCount);
}

void KiteArmatureDisplay::writeDebugBones() {
    if (_debugBones == nullptr) _debugBones = new kite::middleware::IOTypedArray(kFloat32Array, kDebugBufferBytes);
    _debugBones->reset();
    // An overflow belongs to the frame it happened in.
    _debugBones->clearOutRange();
    const std::vector<Bone*>& bones = _armature->getBones();
    _debugBones->writeFloat32(static_cast<float>(bones.size() * 4));
    for (Bone* bone : bones) {
        const Matrix& m = bone->globalTransformMatrix;
        const float length = std::max(bone->getBoneData()->length, kMinDebugBoneLength);
        _debugBones->writeFloat32(m.tx);
        _debugBones->writeFloat32(m.ty);
        _debugBones->writeFloat32(m.tx + m.a * length);
        _debugBones->writeFloat32(m.ty + m.b * length);
    }
    if (!_debugBones->isOutRange()) return;
    if (_debugBones->getCapacity() >= sizeof(float)) {
        const float none = 0;
        std::memcpy(_debugBones->getBuffer(), &none, sizeof(float));
    }
    kite::log("Dragonbones debug data is too large,debug buffer has no space to put in it!!!!!!!!!!");
    kite::log("You can adjust MAX_DEBUG_BUFFER_SIZE in MiddlewareMacro");
}

}  // namespace dragonBones
