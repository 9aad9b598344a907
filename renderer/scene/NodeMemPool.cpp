/*
 * Owns one UnitNode per unit ID and keeps the node proxies living in those units in step with it.
 * When a unit's arrays are replaced, its proxies fetch their element pointers again; before a unit
 * is deleted, they are made to let go of their slots. The unit ID is the index into the pool, so a
 * removed unit leaves a null entry that a later update can fill.
 */
#include "renderer/scene/NodeMemPool.h"

#include "renderer/scene/NodeProxy.h"

namespace kite {
namespace renderer {

namespace {
NodeMemPool* currentPool = nullptr;
}

NodeMemPool* NodeMemPool::getInstance() { return currentPool; }

NodeMemPool::NodeMemPool() { currentPool = this; }

NodeMemPool::~NodeMemPool() {
    for (UnitNode* unit : _nodePool) {
        if (unit == nullptr) continue;
        dropProxies(*unit);
        delete unit;
    }
    _nodePool.clear();
    // A pool made later has already become the current one, and destroying an older pool must not
    // unset it.
    if (currentPool == this) currentPool = nullptr;
}

void NodeMemPool::updateNodeData(size_t unitID, const SharedArray::Source& dirty, const SharedArray::Source& trs,
                                 const SharedArray::Source& localMat, const SharedArray::Source& worldMat,
                                 const SharedArray::Source& parent, const SharedArray::Source& zOrder,
                                 const SharedArray::Source& cullingMask, const SharedArray::Source& opacity,
                                 const SharedArray::Source& is3D, const SharedArray::Source& node,
                                 const SharedArray::Source& skew) {
    updateNodeData(unitID, {dirty, trs, localMat, worldMat, parent, zOrder, cullingMask, opacity, is3D, node, skew});
}

void NodeMemPool::updateNodeData(size_t unitID, const NodeSources& sources) {
    // The pool grows by one unit at a time: with 3 entries, IDs 0 to 2 update, 3 appends, and 5 is
    // ignored.
    if (unitID > _nodePool.size()) return;
    if (unitID == _nodePool.size()) _nodePool.push_back(nullptr);
    UnitNode*& unit = _nodePool[unitID];
    if (unit == nullptr) unit = new UnitNode();
    unit->unitID = unitID;
    for (size_t i = 0; i < UnitNode::ARRAY_COUNT; ++i) unit->bind(static_cast<UnitNode::Array>(i), sources[i]);
    // Only after the loop, because a proxy takes its pointers from many of the arrays at once.
    rebindProxies(*unit);
}

void NodeMemPool::removeNodeData(size_t unitID) {
    if (unitID >= _nodePool.size() || _nodePool[unitID] == nullptr) return;
    dropProxies(*_nodePool[unitID]);
    delete _nodePool[unitID];
    // Nulled, not erased: erasing would shift the units behind it away from their IDs.
    _nodePool[unitID] = nullptr;
}

UnitNode* NodeMemPool::getNodeUnit(size_t unitID) const {
    return unitID < _nodePool.size() ? _nodePool[unitID] : nullptr;
}

void NodeMemPool::rebindProxies(const UnitNode& unit) {
    for (NodeProxy* proxy : unit.proxies()) {
        if (proxy != nullptr) proxy->rebindSlot(unit);
    }
}

void NodeMemPool::dropProxies(const UnitNode& unit) {
    // Copied: a proxy that lets go of its slot clears its entry in the unit.
    const std::vector<NodeProxy*> proxies = unit.proxies();
    for (NodeProxy* proxy : proxies) {
        if (proxy != nullptr) proxy->releaseSlot();
    }
}

}  // namespace renderer
}  // namespace kite
