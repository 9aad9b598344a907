#pragma once

#include "renderer/scene/MemPool.h"
#include "renderer/scene/UnitNode.h"

#include <array>
#include <vector>

namespace kite {
namespace renderer {

// The pool of node arrays beside the bookkeeping ones. The most recently made pool is
// the current one, which node proxies take their slots from.
class NodeMemPool final : public MemPool {
public:
    using NodeSources = std::array<SharedArray::Source, UnitNode::ARRAY_COUNT>;

    static NodeMemPool* getInstance();

    NodeMemPool();
    ~NodeMemPool() override;

    // The arrays in the order of UnitNode::Array. Proxies already living in the unit
    // take their element pointers from the new arrays, so none is left pointing into
    // memory that script may now collect.
    void updateNodeData(size_t unitID, const SharedArray::Source& dirty, const SharedArray::Source& trs,
                        const SharedArray::Source& localMat, const SharedArray::Source& worldMat,
                        const SharedArray::Source& parent, const SharedArray::Source& zOrder,
                        const SharedArray::Source& cullingMask, const SharedArray::Source& opacity,
                        const SharedArray::Source& is3D, const SharedArray::Source& node,
                        const SharedArray::Source& skew);
    void updateNodeData(size_t unitID, const NodeSources& sources);
    // Proxies still living in the unit lose their element pointers first.
    void removeNodeData(size_t unitID);

    UnitNode* getNodeUnit(size_t unitID) const;
    const std::vector<UnitNode*>& getNodePool() const { return _nodePool; }

private:
    static void rebindProxies(const UnitNode& unit);
    static void dropProxies(const UnitNode& unit);

    std::vector<UnitNode*> _nodePool;
};

}  // namespace renderer
}  // namespace kite
