#pragma once

#include "foundation/Ref.h"

#include <cstddef>
#include <vector>

namespace kite {
class Mat4;
namespace renderer {
class NodeProxy;
}
}  // namespace kite

namespace spine {

class Bone;
class Skeleton;

// Finds the script's nodes hung on a skeleton's bones ("ATTACHED_NODE_TREE" under the
// skeleton's node, then one "ATTACHED_NODE:<bone>" per bone, nested as the bones are) so
// that the drawing code can move them with their bones.
class AttachUtilBase : public kite::Ref {
public:
    static constexpr const char* kTreeName = "ATTACHED_NODE_TREE";
    static constexpr const char* kNodePrefix = "ATTACHED_NODE:";

    AttachUtilBase() = default;
    ~AttachUtilBase() override;

    virtual void associateAttachedNode(Skeleton* skeleton, kite::renderer::NodeProxy* node);
    void dropAttachedNodes();

    const std::vector<kite::renderer::NodeProxy*>& getAttachedNodes() const { return _attachedNodes; }
    kite::renderer::NodeProxy* getAttachedTreeNode() const { return _attachedTreeNode; }

    // a, c, b, d, world x and y of a bone as a column-major matrix.
    static void boneMatrix(const Bone& bone, kite::Mat4* out);

protected:
    // Gives the tree node the skeleton node's world matrix; false, letting go of a tree
    // node script destroyed, when there is nothing to update.
    bool followTreeNode(kite::renderer::NodeProxy* node);
    // Drops and releases a node entry that can no longer be moved.
    void dropNode(size_t index);

    std::vector<kite::renderer::NodeProxy*> _attachedNodes;
    kite::renderer::NodeProxy* _attachedTreeNode = nullptr;
};

}  // namespace spine
