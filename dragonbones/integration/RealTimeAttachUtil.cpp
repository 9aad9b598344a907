#include "dragonbones/integration/RealTimeAttachUtil.h"

#include "dragonbones/runtime/armature/Bone.h"
#include "foundation/math/Mat4.h"
#include "renderer/scene/NodeProxy.h"

namespace dragonBones {

void RealTimeAttachUtil::updateAttachedNodes(kite::renderer::NodeProxy* armatureNode) {
    if (!beginUpdate(armatureNode)) return;
    static kite::Mat4 boneMatrix;
    size_t kept = 0;
    for (size_t i = 0; i < _attachedNodes.size(); ++i) {
        if (!keepValidNode(i)) continue;
        Bone* bone = i < _attachedBones.size() ? _attachedBones[i] : nullptr;
        // A pooled bone belongs to no armature any more: its node has nothing to follow.
        if (bone == nullptr || bone->_isInPool) {
            _attachedNodes[i]->disableVisit();
            _attachedNodes[i]->release();
            _attachedNodes[i] = nullptr;
            if (i < _attachedBones.size()) _attachedBones[i] = nullptr;
            continue;
        }
        const Matrix& m = bone->globalTransformMatrix;
        boneMatrix.setIdentity();
        boneMatrix.m[0] = m.a;
        boneMatrix.m[1] = m.b;
        boneMatrix.m[4] = -m.c;
        boneMatrix.m[5] = -m.d;
        boneMatrix.m[12] = m.tx;
        boneMatrix.m[13] = m.ty;
        placeNode(i, boneMatrix);
        kept = i + 1;
    }
    _attachedNodes.resize(kept);
}

}  // namespace dragonBones
