/*
 * Builds a node tree with sprites and masks for the renderer, playing the part of the script side
 * that normally supplies the memory. Node data lives in units of parallel arrays that are
 * registered once with the node pool by address; later changes are written straight into them and
 * announced through dirty flags. Sprite vertices, indices and flags are kept in the same way, one
 * record for each quad. The builder owns all this memory and its nodes, so it has to outlive their
 * use in rendering.
 */
#include "tools/render-scene/SceneBuilder.h"

#include "renderer/gfx/VertexFormat.h"
#include "renderer/scene/MaskAssembler.h"
#include "renderer/scene/NodeProxy.h"
#include "renderer/scene/RenderData.h"
#include "renderer/scene/RenderDataList.h"
#include "renderer/scene/SimpleSprite2D.h"

#include <algorithm>
#include <cmath>

namespace kite {
namespace tools {

using namespace renderer;

namespace {
// Arrays are allocated at this full length and must never be resized, because the pool and every
// Slot keep pointers into them.
constexpr size_t kSlotsPerUnit = 1024;

// Half the angle, in radians, as a rotation quaternion takes it.
float halfAngle(float degrees) { return degrees * 3.14159265f / 360.0f; }

// Describes an array by address and length in bytes, not elements: the 10240 floats of a unit's
// trs come to 40960 bytes. The array must stay in place while the source is in use.
template <typename T>
SharedArray::Source sourceOf(T* data, size_t count) {
    SharedArray::Source source;
    source.data = data;
    source.byteLength = count * sizeof(T);
    return source;
}
}  // namespace

// One block of node storage. A node's slot times the array's stride gives its place: slot 3 starts
// at 30 in trs, 48 in the matrices and 6 in parent and skew.
struct SceneBuilder::Unit {
    // Equals the unit's position in _units, which slotOf uses to find it again.
    size_t id = 0;
    size_t used = 0;
    std::vector<uint16_t> unitInfo = std::vector<uint16_t>(2, 0);
    std::vector<uint32_t> slotInfo = std::vector<uint32_t>(kSlotsPerUnit, 0);
    std::vector<uint32_t> dirty = std::vector<uint32_t>(kSlotsPerUnit, 0);
    // Ten floats for each node: position in 0 to 2, rotation quaternion in 3 to 6, scale in 7 to
    // 9.
    std::vector<float> trs = std::vector<float>(kSlotsPerUnit * 10, 0.0f);
    std::vector<float> localMat = std::vector<float>(kSlotsPerUnit * 16, 0.0f);
    std::vector<float> worldMat = std::vector<float>(kSlotsPerUnit * 16, 0.0f);
    // Pairs of the parent's unit and slot; kNoParent marks a root.
    std::vector<uint32_t> parent = std::vector<uint32_t>(kSlotsPerUnit * 2, NodeProxy::kNoParent);
    std::vector<int32_t> zOrder = std::vector<int32_t>(kSlotsPerUnit, 0);
    std::vector<int32_t> cullingMask = std::vector<int32_t>(kSlotsPerUnit, 1);
    std::vector<uint8_t> opacity = std::vector<uint8_t>(kSlotsPerUnit, 255);
    std::vector<uint8_t> is3D = std::vector<uint8_t>(kSlotsPerUnit, 0);
    std::vector<uint64_t> node = std::vector<uint64_t>(kSlotsPerUnit, 0);
    std::vector<float> skew = std::vector<float>(kSlotsPerUnit * 2, 0.0f);
};

// One PosUvColor vertex.
struct SpriteVertex {
    float x, y, u, v;
    uint8_t color[4];
};

// Memory behind one quad. Records are held by pointer, so local and flags keep their address when
// _sprites grows.
struct SceneBuilder::Sprite {
    std::vector<SpriteVertex> vertices;
    // Corners run lower left, lower right, upper left, upper right. The triangles 0 1 2 and 1 3 2
    // share the diagonal and both wind counter-clockwise.
    std::vector<uint16_t> indices = {0, 1, 2, 1, 3, 2};
    std::array<float, 4> local{};
    uint32_t flags = AssemblerBase::REBUILD_VERTICES | AssemblerBase::MARKS_WRITES;
    RenderDataList* list = nullptr;
    ~Sprite() {
        if (list != nullptr) list->release();
    }
};

SceneBuilder::SceneBuilder() : _pool(new NodeMemPool()) {}

SceneBuilder::~SceneBuilder() {
    // Nodes are released before the pool they were registered with, and the arrays go last, as
    // members, after this body.
    for (NodeProxy* node : _nodes) node->release();
    _nodes.clear();
    _pool.reset();
}

SceneBuilder::Unit& SceneBuilder::unitFor(size_t* slot) {
    // Slots are handed out in order and not given back. The 1024 first nodes fill unit 0; the next
    // one opens unit 1 and gets slot 0.
    if (_units.empty() || _units.back()->used == kSlotsPerUnit) {
        auto unit = std::make_unique<Unit>();
        unit->id = _units.size();
        Unit& u = *unit;
        _pool->updateCommonData(u.id, sourceOf(u.unitInfo.data(), u.unitInfo.size()),
                                sourceOf(u.slotInfo.data(), u.slotInfo.size()));
        _pool->updateNodeData(u.id, sourceOf(u.dirty.data(), u.dirty.size()), sourceOf(u.trs.data(), u.trs.size()),
                              sourceOf(u.localMat.data(), u.localMat.size()),
                              sourceOf(u.worldMat.data(), u.worldMat.size()),
                              sourceOf(u.parent.data(), u.parent.size()), sourceOf(u.zOrder.data(), u.zOrder.size()),
                              sourceOf(u.cullingMask.data(), u.cullingMask.size()),
                              sourceOf(u.opacity.data(), u.opacity.size()), sourceOf(u.is3D.data(), u.is3D.size()),
                              sourceOf(u.node.data(), u.node.size()), sourceOf(u.skew.data(), u.skew.size()));
        _units.push_back(std::move(unit));
    }
    Unit& unit = *_units.back();
    *slot = unit.used++;
    return unit;
}

// The builder keeps the creation reference and releases it in its destructor, so the caller only
// borrows the returned node. The parent must come from this builder, as its unit and slot numbers
// are stored.
NodeProxy* SceneBuilder::addNode(NodeProxy* parent, const NodeDesc& desc) {
    size_t slot = 0;
    Unit& unit = unitFor(&slot);
    unit.unitInfo[1] = 1;
    unit.slotInfo[slot] = 1u << 16;
    float* trs = &unit.trs[slot * 10];
    const float half = halfAngle(desc.rotation);
    // The rotation is about z, so only the quaternion's z and w are set. At 90 degrees the half
    // angle is 0.785 and both are about 0.707.
    const float values[10] = {desc.x, desc.y, 0, 0, 0, std::sin(half), std::cos(half), desc.scaleX, desc.scaleY, 1};
    std::copy(values, values + 10, trs);
    unit.skew[slot * 2] = desc.skewX;
    unit.skew[slot * 2 + 1] = desc.skewY;
    unit.opacity[slot] = desc.opacity;
    // Marks everything as changed, since the matrices are still zero and have to be computed from
    // trs.
    unit.dirty[slot] = NodeFlags::LOCAL_TRANSFORM | NodeFlags::WORLD_TRANSFORM | NodeFlags::OPACITY;
    auto* node = new NodeProxy(unit.id, slot, std::to_string(_nodes.size()), "");
    _nodes.push_back(node);
    // After construction, which starts every node without a parent.
    if (parent != nullptr) {
        unit.parent[slot * 2] = static_cast<uint32_t>(parent->getUnitID());
        unit.parent[slot * 2 + 1] = static_cast<uint32_t>(parent->getIndex());
    }
    // Called after the parent pair is written, so the node looks it up with its final values.
    node->notifyUpdateParent();
    return node;
}

// Changes the colour bytes in place and leaves positions and texture coordinates alone. A node
// without a matching assembler or without render data is left as it is.
void SceneBuilder::recolourSprite(NodeProxy* node, const Color& color) {
    auto* sprite = dynamic_cast<Assembler*>(node->getAssembler());
    RenderDataList* list = sprite != nullptr ? sprite->getRenderDataList() : nullptr;
    RenderData* data = list != nullptr ? list->getRenderData(0) : nullptr;
    if (data == nullptr) return;
    auto* vertices = reinterpret_cast<SpriteVertex*>(data->getVertices());
    // A vertex takes 20 bytes, four floats and four colour bytes, so a quad's 80 bytes give 4.
    const size_t count = data->getVBytes() / sizeof(SpriteVertex);
    for (size_t i = 0; i < count; ++i) std::copy(color.begin(), color.end(), vertices[i].color);
    sprite->enableDirty(AssemblerBase::VERTICES_WRITTEN);
}

void SceneBuilder::moveNode(NodeProxy* node, float x, float y) { moveSlot(slotOf(node), x, y); }

// Sets x and y and keeps z. The flag is added with OR so that changes still pending on the node
// are not lost.
void SceneBuilder::moveSlot(const Slot& slot, float x, float y) {
    slot.trs[0] = x;
    slot.trs[1] = y;
    *slot.dirty |= NodeFlags::LOCAL_TRANSFORM;
}

void SceneBuilder::placeNode(NodeProxy* node, float x, float y, float rotation) {
    placeSlot(slotOf(node), x, y, rotation);
}

// The pointers stay valid as long as the builder, so a caller moving a node often can keep the
// Slot and skip this lookup.
SceneBuilder::Slot SceneBuilder::slotOf(const NodeProxy* node) {
    Unit& unit = *_units[node->getUnitID()];
    return {&unit.trs[node->getIndex() * 10], &unit.dirty[node->getIndex()]};
}

// The rotation is absolute, in degrees. Elements 3 and 4 keep the zeros from addNode, and the flag
// raised by moveSlot covers the rotation too.
void SceneBuilder::placeSlot(const Slot& slot, float x, float y, float rotation) {
    moveSlot(slot, x, y);
    const float half = halfAngle(rotation);
    slot.trs[5] = std::sin(half);
    slot.trs[6] = std::cos(half);
}

// The rect holds edges, left, bottom, right, top, not a size; the first uv pair belongs to the
// lower left corner. The record stays until the builder is destroyed.
SceneBuilder::Sprite& SceneBuilder::makeSpriteMemory(const Rect& rect, const Color& color, const UvRect& uv) {
    auto sprite = std::make_unique<Sprite>();
    const float l = rect[0], b = rect[1], r = rect[2], t = rect[3];
    const uint8_t c0 = color[0], c1 = color[1], c2 = color[2], c3 = color[3];
    const float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
    sprite->vertices = {{l, b, u0, v0, {c0, c1, c2, c3}},
                        {r, b, u1, v0, {c0, c1, c2, c3}},
                        {l, t, u0, v1, {c0, c1, c2, c3}},
                        {r, t, u1, v1, {c0, c1, c2, c3}}};
    sprite->local = rect;
    sprite->list = new RenderDataList();
    sprite->list->updateMesh(0, sourceOf(sprite->vertices.data(), sprite->vertices.size()),
                             sourceOf(sprite->indices.data(), sprite->indices.size()));
    _sprites.push_back(std::move(sprite));
    return *_sprites.back();
}

// Joins a new assembler to its quad memory. The result carries the reference from new, which the
// caller must release after handing it on.
template <typename SpriteAssembler>
SpriteAssembler* SceneBuilder::makeSprite(EffectBase* effect, const Rect& rect, const Color& color,
                                          const UvRect& uv) {
    Sprite& memory = makeSpriteMemory(rect, color, uv);
    auto* assembler = new SpriteAssembler();
    assembler->setVertexFormat(VertexFormat::PosUvColor);
    assembler->setRenderDataList(memory.list);
    assembler->setLocalData(sourceOf(memory.local.data(), memory.local.size()));
    assembler->setDirty(sourceOf(&memory.flags, 1));
    // Comes after setDirty, which attaches the sprite's flag word.
    assembler->enableDirty(AssemblerBase::REAPPLY_OPACITY);
    assembler->updateEffect(0, effect);
    return assembler;
}

void SceneBuilder::addSprite(NodeProxy* node, EffectBase* effect, const Rect& rect, const Color& color,
                             const UvRect& uv) {
    SimpleSprite2D* sprite = makeSprite<SimpleSprite2D>(effect, rect, color, uv);
    node->setAssembler(sprite);
    // The node holds the assembler from here on.
    sprite->release();
    *node->getDirtyFlags() |= NodeFlags::RENDER;
}

void SceneBuilder::addMask(NodeProxy* node, EffectBase* shapeEffect, EffectBase* clearEffect, const Rect& rect,
                           bool inverted) {
    MaskAssembler* mask = makeSprite<MaskAssembler>(shapeEffect, rect, {255, 255, 255, 255});
    mask->setImageStencil(true);
    mask->setMaskInverted(inverted);
    // The clearing quad reaches a million units each way, so it still covers the picture when the
    // node is moved by a few thousand.
    const float huge = 1e6f;
    SimpleSprite2D* clear = makeSprite<SimpleSprite2D>(clearEffect, {-huge, -huge, huge, huge}, {0, 0, 0, 0});
    // The mask takes the clearing quad as a sub-handle, so the quad is not attached to a node of
    // its own.
    mask->setClearSubHandle(clear);
    clear->release();
    node->setAssembler(mask);
    mask->release();
    *node->getDirtyFlags() |= NodeFlags::RENDER | NodeFlags::POST_RENDER;
}

}  // namespace tools
}  // namespace kite
