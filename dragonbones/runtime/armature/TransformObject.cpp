/*
 * Resets a transform object for reuse and rebuilds its decomposed world transform from the matrix,
 * doing that work only while the dirty flag is set.
 */
#include "dragonbones/runtime/armature/TransformObject.h"

namespace dragonBones {

void TransformObject::updateGlobalTransform() {
    if (_globalDirty) {
        _globalDirty = false;
        global.fromMatrix(globalTransformMatrix);
    }
}

void TransformObject::clearObject() {
    globalTransformMatrix.identity();
    global.identity();
    offset.identity();
    origin = nullptr;
    userData = nullptr;
    _globalDirty = false;
    _armature = nullptr;
}

}  // namespace dragonBones
