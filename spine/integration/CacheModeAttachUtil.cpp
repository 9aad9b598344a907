/*
 * Places attached node i at the tree node's world matrix times bone matrix i of the given frame,
 * and prunes the node list in the same pass.
 */
#include "spine/integration/CacheModeAttachUtil.h"

#include "foundation/math/Mat4.h"
#include "renderer/scene/NodeProxy.h"

namespace spine {

using kite::renderer::NodeProxy;

void CacheModeAttachUtil::updateAttachedNodes(NodeProxy* node, const SkeletonCache::CachedFrame* frame) {
    if (frame == nullptr || !followTreeNode(node)) return;
    const kite::Mat4& treeMatrix = _attachedTreeNode->getWorldMatrix();
    const size_t boneCount = frame->getBoneCount();
    size_t kept = 0;
    kite::Mat4 world;
    for (size_t i = 0; i < _attachedNodes.size(); ++i) {
        NodeProxy* attached = _attachedNodes[i];
        if (attached == nullptr) continue;
        if (!attached->isValid()) {
            dropNode(i);
            continue;
        }
        if (i < boneCount) {
            attached->enableVisit(true);
            kite::Mat4::multiply(treeMatrix, frame->bones[i], &world);
            attached->updateWorldMatrix(world);
        } else {
            attached->disableVisit();
        }
        kept = i + 1;
    }
    // Cuts only the tail: with live, null, live, null, kept ends at 3, so the gap stays and each
    // later node keeps the index that names its bone.
    _attachedNodes.resize(kept);
}

}  // namespace spine
