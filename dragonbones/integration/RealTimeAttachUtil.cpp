#include "dragonbones/integration/RealTimeAttachUtil.h"

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "foundation/math/Mat4.h"
#include "renderer/scene/NodeProxy.h"

#include <unordered_set>

namespace dragonBones {

namespace {
// The bones of the armature and of its child armatures, as they are now.
void collectLiveBones(Armature* armature, std::unordered_set<const Bone*>* live) {
    for (Bone* bone : armature->getBones()) live->insert(bone);
    for (Slot* slot : armature->getSlots()) {
        if (slot->getChildArmature() != nullptr) collectLiveBones(slot->getChildArmature(), live);
    }
}
}  // namespace

void RealTimeAttachUtil::updateAttachedNodes(kite::renderer::NodeProxy* armatureNode, Armature* armature) {
    if (!beginUpdate(armatureNode)) return;
    std::unordered_set<const Bone*> live;
    if (armature != nullptr) collectLiveBones(armature, &live);
    static kite::Mat4 boneMatrix;
    size_t kept = 0;
    for (size_t i = 0; i < _attachedNodes.size(); ++i) {
        if (!keepValidNode(i)) continue;
        Bone* bone = i < _attachedBones.size() ? _attachedBones[i] : nullptr;
        // Only a bone still in the tree may be read: a pooled one may be deleted or serve
        // another armature. Its bone data tells a bone that came back for another one.
        const BoneData* data = i < _attachedBoneData.size() ? _attachedBoneData[i] : nullptr;
        if (bone == nullptr || live.count(bone) == 0 || bone->getBoneData() != data) {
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
