/*
 * Places each attached node by the cached frame's bone matrix at the same index.
 */
#include "dragonbones/integration/CacheModeAttachUtil.h"

#include "renderer/scene/NodeProxy.h"

namespace dragonBones {

void CacheModeAttachUtil::updateAttachedNodes(kite::renderer::NodeProxy* armatureNode,
                                              const ArmatureCache::CachedFrame& frame) {
    if (!beginUpdate(armatureNode)) return;
    const size_t boneCount = frame.getBoneCount();
    size_t kept = 0;
    for (size_t i = 0; i < _attachedNodes.size(); ++i) {
        if (!keepValidNode(i)) continue;
        if (i < boneCount) {
            placeNode(i, frame.boneMatrix(i));
        } else {
            // Hidden rather than dropped, so a later frame with more bones can show it again.
            _attachedNodes[i]->disableVisit();
        }
        kept = i + 1;
    }
    // Cuts only trailing null entries: with nodes left at 0 and 3, four remain.
    _attachedNodes.resize(kept);
}

}  // namespace dragonBones
