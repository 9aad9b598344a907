/*
 * Pairs a skeleton's bones with the scene nodes script made for them: _attachedNodes gets one
 * entry per bone, in bone order, null where no valid node was found. Each kept node and the tree
 * node hold one reference, taken in associateAttachedNode and given back by dropNode,
 * followTreeNode or dropAttachedNodes.
 */
#include "spine/integration/AttachUtilBase.h"

#include "foundation/math/Mat4.h"
#include "renderer/scene/NodeProxy.h"
#include "spine/integration/BoneMatrix.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/Skeleton.h"

#include <string>

namespace spine {

using kite::renderer::NodeProxy;

AttachUtilBase::~AttachUtilBase() { dropAttachedNodes(); }

void AttachUtilBase::dropAttachedNodes() {
    for (NodeProxy* node : _attachedNodes) {
        if (node != nullptr) node->release();
    }
    _attachedNodes.clear();
    if (_attachedTreeNode != nullptr) _attachedTreeNode->release();
    _attachedTreeNode = nullptr;
}

bool AttachUtilBase::followTreeNode(NodeProxy* node) {
    if (node == nullptr || _attachedTreeNode == nullptr) return false;
    if (!_attachedTreeNode->isValid()) {
        // The reference held until now kept the object readable after script destroyed it, which
        // is what lets isValid be asked.
        _attachedTreeNode->release();
        _attachedTreeNode = nullptr;
        return false;
    }
    _attachedTreeNode->updateWorldMatrix(node->getWorldMatrix());
    return true;
}

void AttachUtilBase::dropNode(size_t index) {
    // The entry must not be null already. It is set to null, not erased, so the other indices
    // still match their bones.
    _attachedNodes[index]->release();
    _attachedNodes[index] = nullptr;
}

void AttachUtilBase::associateAttachedNode(Skeleton* skeleton, NodeProxy* node) {
    dropAttachedNodes();
    // The earlier set is already gone here, so a null argument or a missing tree leaves nothing
    // attached.
    if (skeleton == nullptr || node == nullptr) return;
    NodeProxy* tree = node->getChildByName(kTreeName);
    if (tree == nullptr || !tree->isValid()) return;
    _attachedTreeNode = tree;
    tree->retain();
    tree->setUpdateWorldMatrix(false);
    tree->switchTraverseToVisit();
    Vector<Bone*>& bones = skeleton->getBones();
    for (size_t i = 0; i < bones.size(); ++i) {
        Bone* bone = bones[i];
        const std::string name = std::string(kNodePrefix) + bone->getData().getName().buffer();
        NodeProxy* host = nullptr;
        if (bone->getParent() == nullptr) {
            host = tree;
        } else {
            // Bone 5 with parent 2 is looked up under _attachedNodes[2]; a parent index not yet
            // filled leaves host null.
            const auto parentIndex = static_cast<size_t>(bone->getParent()->getData().getIndex());
            if (parentIndex < _attachedNodes.size()) host = _attachedNodes[parentIndex];
        }
        NodeProxy* found = host != nullptr ? host->getChildByName(name) : nullptr;
        if (found != nullptr && found->isValid()) {
            found->setUpdateWorldMatrix(false);
            found->retain();
            _attachedNodes.push_back(found);
        } else {
            // Keeps later entries at their bone's index. Bones below this one find a null host and
            // become null as well.
            _attachedNodes.push_back(nullptr);
        }
    }
}

void AttachUtilBase::boneMatrix(const Bone& bone, kite::Mat4* out) { writeBoneMatrix(bone.worldTransform(), out); }

}  // namespace spine
