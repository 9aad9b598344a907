/*
 * Builds the pool's units from plain vectors, filled in as script would fill its typed arrays, so
 * that passes can run on them. A unit comes first, then its nodes, then their parents and values.
 * The pool is given pointers into the vectors, so a later write reaches it without another call,
 * and the transform, opacity and parent setters also raise the dirty bits that announce the
 * change. The builder owns the arrays, the pool and a reference to each node.
 */
#include "NodePoolBuilder.h"

#include <cmath>

namespace kite {
namespace renderer {
namespace test {

namespace {
// Nothing is copied here: the source points at the vector's storage, so the vector must outlive
// the binding and must not grow.
template <typename T>
SharedArray::Source sourceOf(std::vector<T>& values) {
    SharedArray::Source source;
    source.data = values.data();
    source.byteLength = values.size() * sizeof(T);
    return source;
}
}  // namespace

// Each slot takes 10 floats of transform, 16 for each matrix, and two values for the parent link
// and for the skew. Nodes start without a parent, at full opacity and with culling mask 1. The
// scale is still 0 here; addNode sets it to 1.
UnitArrays::UnitArrays(size_t slots)
    : unitInfo(2, 0),
      slotInfo(slots, 0),
      dirty(slots, 0),
      trs(slots * 10, 0.0f),
      localMat(slots * 16, 0.0f),
      worldMat(slots * 16, 0.0f),
      parent(slots * 2, NodeProxy::kNoParent),
      zOrder(slots, 0),
      cullingMask(slots, 1),
      opacity(slots, 255),
      is3D(slots, 0),
      node(slots, 0),
      skew(slots * 2, 0.0f) {}

NodePoolBuilder::NodePoolBuilder() : _pool(new NodeMemPool()) {}

NodePoolBuilder::~NodePoolBuilder() {
    // The proxies go first, while the units they are entered in still exist. The pool goes next,
    // before the arrays it points into are destroyed with the members.
    for (NodeProxy* node : _nodes) node->release();
    _pool.reset();
}

size_t NodePoolBuilder::addUnit(size_t slots) {
    // The next id is the number of units so far, which the pool takes as an append.
    const size_t id = _units.size();
    // Each UnitArrays is allocated on its own, so its address stays the same when the list of
    // units grows.
    _units.emplace_back(new UnitArrays(slots));
    _nextSlot.push_back(0);
    UnitArrays& a = *_units.back();
    _pool->updateCommonData(id, sourceOf(a.unitInfo), sourceOf(a.slotInfo));
    _pool->updateNodeData(id, sourceOf(a.dirty), sourceOf(a.trs), sourceOf(a.localMat), sourceOf(a.worldMat),
                          sourceOf(a.parent), sourceOf(a.zOrder), sourceOf(a.cullingMask), sourceOf(a.opacity),
                          sourceOf(a.is3D), sourceOf(a.node), sourceOf(a.skew));
    return id;
}

NodeProxy* NodePoolBuilder::addNode(size_t unitID, const std::string& name) {
    UnitArrays& a = unit(unitID);
    // Slots are handed out in order and not checked against the size of the unit, so a caller must
    // add no more nodes than it asked slots for.
    const size_t slot = _nextSlot[unitID]++;
    a.unitInfo[1] = 1;
    a.slotInfo[slot] = 1u << 16;
    float* trs = &a.trs[slot * 10];
    // Floats 3 to 6 are the rotation quaternion, and w = 1 with the rest 0 means no rotation.
    // Floats 7 to 9 are the scale.
    trs[6] = 1.0f;
    trs[7] = trs[8] = trs[9] = 1.0f;
    a.dirty[slot] = NodeFlags::LOCAL_TRANSFORM | NodeFlags::OPACITY;
    // A node without a name gets its running number as id, "0" for the first, and keeps the empty
    // name.
    auto* node = new NodeProxy(unitID, slot, name.empty() ? std::to_string(_nodes.size()) : name, name);
    _nodes.push_back(node);
    node->notifyUpdateParent();
    return node;
}

void NodePoolBuilder::setParent(NodeProxy* child, NodeProxy* parent) {
    // The link is a pair, the parent's unit id and then its slot, so a parent may be in another
    // unit. A null parent writes kNoParent to both and makes the node a root.
    uint32_t* link = &unit(child->getUnitID()).parent[child->getIndex() * 2];
    link[0] = parent != nullptr ? static_cast<uint32_t>(parent->getUnitID()) : NodeProxy::kNoParent;
    link[1] = parent != nullptr ? static_cast<uint32_t>(parent->getIndex()) : NodeProxy::kNoParent;
    // Script asks for the new world matrix and opacity itself when it re-parents.
    dirty(child) |= NodeFlags::WORLD_TRANSFORM | NodeFlags::OPACITY;
    // Called after the link is written, so that the proxy finds the new parent there.
    child->notifyUpdateParent();
}

float* NodePoolBuilder::trsOf(NodeProxy* node) { return &unit(node->getUnitID()).trs[node->getIndex() * 10]; }

uint32_t& NodePoolBuilder::dirty(NodeProxy* node) { return unit(node->getUnitID()).dirty[node->getIndex()]; }

void NodePoolBuilder::setPosition(NodeProxy* node, float x, float y, float z) {
    float* trs = trsOf(node);
    trs[0] = x;
    trs[1] = y;
    trs[2] = z;
    dirty(node) |= NodeFlags::LOCAL_TRANSFORM;
}

void NodePoolBuilder::setScale(NodeProxy* node, float sx, float sy, float sz) {
    float* trs = trsOf(node);
    trs[7] = sx;
    trs[8] = sy;
    trs[9] = sz;
    dirty(node) |= NodeFlags::LOCAL_TRANSFORM;
}

void NodePoolBuilder::setRotationZ(NodeProxy* node, float degrees) {
    // A quaternion holds half the angle, hence 360 and not 180: for 90 degrees, half is about
    // 0.785, and z and w are both about 0.707.
    const float half = degrees * 3.14159265f / 360.0f;
    float* trs = trsOf(node);
    trs[3] = 0;
    trs[4] = 0;
    trs[5] = std::sin(half);
    trs[6] = std::cos(half);
    dirty(node) |= NodeFlags::LOCAL_TRANSFORM;
}

void NodePoolBuilder::setSkew(NodeProxy* node, float skewX, float skewY) {
    float* skew = &unit(node->getUnitID()).skew[node->getIndex() * 2];
    skew[0] = skewX;
    skew[1] = skewY;
    dirty(node) |= NodeFlags::LOCAL_TRANSFORM;
}

void NodePoolBuilder::setOpacity(NodeProxy* node, uint8_t opacity) {
    // Opacity has a dirty bit of its own; the local matrix does not depend on it and is not
    // marked.
    unit(node->getUnitID()).opacity[node->getIndex()] = opacity;
    dirty(node) |= NodeFlags::OPACITY;
}

void NodePoolBuilder::setZOrder(NodeProxy* node, int32_t zOrder) {
    // Raises no dirty bit, unlike the other setters, so a test that needs one has to set it
    // through dirty().
    unit(node->getUnitID()).zOrder[node->getIndex()] = zOrder;
}

}  // namespace test
}  // namespace renderer
}  // namespace kite
