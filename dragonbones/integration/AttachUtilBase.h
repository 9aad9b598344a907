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

namespace dragonBones {

class Armature;
class Bone;
class BoneData;

// Finds the nodes script hangs on an armature's bones ("ATTACHED_NODE_TREE" under the
// armature's node, then "ATTACHED_NODE:<bone>" nested as the bones are, child armatures
// under their holding slot's bone) and holds them so the displays can move them.
class AttachUtilBase : public kite::Ref {
public:
    static constexpr const char* kTreeName = "ATTACHED_NODE_TREE";
    static constexpr const char* kNodePrefix = "ATTACHED_NODE:";

    AttachUtilBase() = default;
    ~AttachUtilBase() override;

    virtual void associateAttachedNode(Armature* armature, kite::renderer::NodeProxy* armatureNode);
    void releaseAttachedNodes();

    const std::vector<Bone*>& getAttachedBones() const { return _attachedBones; }
    const std::vector<kite::renderer::NodeProxy*>& getAttachedNodes() const { return _attachedNodes; }
    const std::vector<kite::renderer::NodeProxy*>& getBoneBaseNodes() const { return _boneBaseNodes; }
    kite::renderer::NodeProxy* getAttachedRootNode() const { return _attachedRootNode; }

protected:
    // False when there is nothing to move; otherwise the tree node follows the armature node.
    bool beginUpdate(kite::renderer::NodeProxy* armatureNode);
    // Drops a node entry that became invalid; false when the entry cannot be moved.
    bool keepValidNode(size_t index);
    // The node of entry index takes base node's world matrix x bone matrix.
    void placeNode(size_t index, const kite::Mat4& boneMatrix);

    std::vector<Bone*> _attachedBones;
    // The data each bone had when associated, compared by address only.
    std::vector<const BoneData*> _attachedBoneData;
    std::vector<kite::renderer::NodeProxy*> _boneBaseNodes;
    std::vector<kite::renderer::NodeProxy*> _attachedNodes;
    kite::renderer::NodeProxy* _attachedRootNode = nullptr;

private:
    void walk(Armature* armature);
};

}  // namespace dragonBones
