/*
 * Binds a mesh's vertices record to its weighting bones and tells whether one of them moved.
 */
#include "dragonbones/runtime/armature/DeformVertices.h"

#include "dragonbones/runtime/armature/Bone.h"

namespace dragonBones {

void DeformVertices::init(const VerticesData* value, const std::vector<Bone*>& weightBones) {
    verticesData = value;
    bones = weightBones;
    vertices.clear();
    verticesDirty = true;
}

bool DeformVertices::isBonesUpdate() const {
    for (const Bone* bone : bones) {
        // The flag comes from Bone's own updates, so ask after them; null entries are skipped.
        if (bone && bone->_childrenTransformDirty) {
            return true;
        }
    }
    return false;
}

void DeformVertices::clear() {
    verticesDirty = false;
    vertices.clear();
    bones.clear();
    verticesData = nullptr;
}

}  // namespace dragonBones
