#include "spine/integration/RealTimeAttachUtil.h"

#include "foundation/math/Mat4.h"
#include "renderer/scene/NodeProxy.h"
#include "spine/runtime/Skeleton.h"

namespace spine {

using kite::renderer::NodeProxy;

void RealTimeAttachUtil::updateAttachedNodes(NodeProxy* node, Skeleton* skeleton) {
    if (skeleton == nullptr || !followTreeNode(node)) return;
    const kite::Mat4& treeMatrix = _attachedTreeNode->getWorldMatrix();
    Vector<Bone*>& bones = skeleton->getBones();
    // The skeleton may have been replaced by one with fewer bones since the nodes were
    // found; nodes past its last bone have nothing to follow.
    for (size_t i = bones.size(); i < _attachedNodes.size(); ++i) {
        if (_attachedNodes[i] == nullptr) continue;
        _attachedNodes[i]->disableVisit();
        dropNode(i);
    }
    if (_attachedNodes.size() > bones.size()) _attachedNodes.resize(bones.size());
    size_t kept = 0;
    kite::Mat4 bone;
    kite::Mat4 world;
    for (size_t i = 0; i < _attachedNodes.size(); ++i) {
        NodeProxy* attached = _attachedNodes[i];
        if (attached == nullptr) continue;
        if (!attached->isValid()) {
            dropNode(i);
            continue;
        }
        attached->enableVisit(true);
        boneMatrix(*bones[i], &bone);
        kite::Mat4::multiply(treeMatrix, bone, &world);
        attached->updateWorldMatrix(world);
        kept = i + 1;
    }
    _attachedNodes.resize(kept);
}

}  // namespace spine
