/*
 * Pairs the bones of an armature tree with the scene nodes attached to them and moves those nodes
 * by bone matrices. associateAttachedNode drops the previous pairing, finds the tree node and lets
 * walk fill parallel lists with one entry per bone. An update then calls beginUpdate first, and
 * for each index keepValidNode before placeNode. The tree node and the attached nodes are
 * retained; bones, bone data and base nodes are plain pointers.
 */
#include "dragonbones/integration/AttachUtilBase.h"

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "foundation/math/Mat4.h"
#include "renderer/scene/NodeProxy.h"

#include <map>
#include <string>

namespace dragonBones {

using kite::renderer::NodeProxy;

namespace {
// Bone to its attached node, for the nodes of child bones and child armatures; filled
// while one utility associates.
std::map<const Bone*, NodeProxy*>& boneNodes() {
    static std::map<const Bone*, NodeProxy*> nodes;
    return nodes;
}

NodeProxy* nodeOfBone(const Bone* bone) {
    auto found = boneNodes().find(bone);
    return found != boneNodes().end() ? found->second : nullptr;
}
}  // namespace

AttachUtilBase::~AttachUtilBase() { releaseAttachedNodes(); }

void AttachUtilBase::releaseAttachedNodes() {
    _attachedBones.clear();
    _attachedBoneData.clear();
    _boneBaseNodes.clear();
    for (NodeProxy* node : _attachedNodes) {
        if (node != nullptr) node->release();
    }
    _attachedNodes.clear();
    if (_attachedRootNode != nullptr) _attachedRootNode->release();
    _attachedRootNode = nullptr;
}

void AttachUtilBase::associateAttachedNode(Armature* armature, NodeProxy* armatureNode) {
    releaseAttachedNodes();
    if (armatureNode == nullptr) return;
    NodeProxy* root = armatureNode->getChildByName(kTreeName);
    if (root == nullptr || !root->isValid()) return;
    _attachedRootNode = root;
    root->retain();
    root->setUpdateWorldMatrix(false);
    root->switchTraverseToVisit();
    // The map is shared by all utilities, so entries from an earlier association must go before
    // this walk looks anything up.
    boneNodes().clear();
    if (armature != nullptr) walk(armature);
}

void AttachUtilBase::walk(Armature* armature) {
    NodeProxy* base = _attachedRootNode;
    // A child armature's parent is its slot, and that slot's parent is the bone whose node carries
    // the child. If that bone has no node, base is null and no bone of the child gets one either.
    if (armature->getParent() != nullptr) base = nodeOfBone(armature->getParent()->getParent());
    for (Bone* bone : armature->getBones()) {
        _attachedBones.push_back(bone);
        _attachedBoneData.push_back(bone->getBoneData());
        const std::string name = std::string(kNodePrefix) + bone->getBoneData()->name;
        // A parent bone has to come before its children in getBones, because its node is found
        // only once this loop has recorded it.
        NodeProxy* parentNode = bone->getParent() != nullptr ? nodeOfBone(bone->getParent()) : base;
        NodeProxy* node = parentNode != nullptr ? parentNode->getChildByName(name) : nullptr;
        if (node != nullptr && node->isValid()) {
            node->setUpdateWorldMatrix(false);
            node->retain();
            boneNodes()[bone] = node;
        } else {
            node = nullptr;
        }
        // A bone without a node still takes a null entry, which keeps the index the same in all
        // four lists.
        _attachedNodes.push_back(node);
        _boneBaseNodes.push_back(base);
    }
    for (Slot* slot : armature->getSlots()) {
        if (slot->getChildArmature() != nullptr) walk(slot->getChildArmature());
    }
}

bool AttachUtilBase::beginUpdate(NodeProxy* armatureNode) {
    if (armatureNode == nullptr || _attachedRootNode == nullptr) return false;
    if (!_attachedRootNode->isValid()) {
        _attachedRootNode->release();
        _attachedRootNode = nullptr;
        return false;
    }
    // The tree node is placed before any bone node, since placeNode reads its world matrix as the
    // base of the outermost armature.
    _attachedRootNode->updateWorldMatrix(armatureNode->getWorldMatrix());
    return true;
}

bool AttachUtilBase::keepValidNode(size_t index) {
    NodeProxy* node = _attachedNodes[index];
    if (node == nullptr) return false;
    if (node->isValid()) return true;
    node->release();
    _attachedNodes[index] = nullptr;
    return false;
}

// Multiplies by the armature's base node, not by the parent bone's node, so nesting does not add
// up twice: with the base at (100, 0) and a bone matrix that only moves by (10, 5), the node lands
// at (110, 5). keepValidNode must have returned true for the index.
void AttachUtilBase::placeNode(size_t index, const kite::Mat4& boneMatrix) {
    NodeProxy* base = index < _boneBaseNodes.size() ? _boneBaseNodes[index] : nullptr;
    kite::Mat4 world;
    if (base != nullptr) {
        kite::Mat4::multiply(base->getWorldMatrix(), boneMatrix, &world);
    } else {
        world = boneMatrix;
    }
    // Shows the node again if an earlier update had disabled its visit.
    _attachedNodes[index]->enableVisit(true);
    _attachedNodes[index]->updateWorldMatrix(world);
}

}  // namespace dragonBones
