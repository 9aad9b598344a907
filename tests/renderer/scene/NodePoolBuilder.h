#pragma once

#include "foundation/math/Mat4.h"
#include "renderer/scene/NodeMemPool.h"
#include "renderer/scene/NodeProxy.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kite {
namespace renderer {
namespace test {

// The arrays of one pool unit in plain memory, laid out as script lays them out.
struct UnitArrays {
    explicit UnitArrays(size_t slots);

    std::vector<uint16_t> unitInfo;
    std::vector<uint32_t> slotInfo;
    std::vector<uint32_t> dirty;
    std::vector<float> trs;
    std::vector<float> localMat;
    std::vector<float> worldMat;
    std::vector<uint32_t> parent;
    std::vector<int32_t> zOrder;
    std::vector<int32_t> cullingMask;
    std::vector<uint8_t> opacity;
    std::vector<uint8_t> is3D;
    std::vector<uint64_t> node;
    std::vector<float> skew;
};

// Builds node trees in a node memory pool the way script does: units of slots, trs and
// flags written into the arrays, parents announced with notifyUpdateParent.
class NodePoolBuilder {
public:
    NodePoolBuilder();
    ~NodePoolBuilder();

    // Registers a unit of that many slots; returns its id.
    size_t addUnit(size_t slots);
    UnitArrays& unit(size_t unitID) { return *_units[unitID]; }

    // A live node in the next free slot of unit, at (x, y) with scale 1, flags asking
    // for local transform and opacity.
    NodeProxy* addNode(size_t unitID, const std::string& name = "");
    // Writes the parent link into the arrays, raises the flags script raises and tells
    // the proxy.
    void setParent(NodeProxy* child, NodeProxy* parent);
    void setPosition(NodeProxy* node, float x, float y, float z = 0);
    void setScale(NodeProxy* node, float sx, float sy, float sz = 1);
    // Rotation about z, in degrees.
    void setRotationZ(NodeProxy* node, float degrees);
    void setSkew(NodeProxy* node, float skewX, float skewY);
    void setOpacity(NodeProxy* node, uint8_t opacity);
    void setZOrder(NodeProxy* node, int32_t zOrder);
    uint32_t& dirty(NodeProxy* node);

    NodeMemPool& pool() { return *_pool; }

private:
    float* trsOf(NodeProxy* node);

    std::unique_ptr<NodeMemPool> _pool;
    std::vector<std::unique_ptr<UnitArrays>> _units;
    std::vector<size_t> _nextSlot;
    std::vector<NodeProxy*> _nodes;
};

}  // namespace test
}  // namespace renderer
}  // namespace kite
