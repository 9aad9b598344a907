#pragma once

#include "dragonbones/runtime/core/BaseObject.h"
#include "dragonbones/runtime/geom/Matrix.h"
#include "dragonbones/runtime/geom/Transform.h"

namespace dragonBones {

class Armature;

// What bones and slots share: the set-up transform (origin), the animated offset, and
// the world result as matrix and, decomposed on demand, as transform.
class TransformObject : public BaseObject {
public:
    Matrix globalTransformMatrix;
    Transform global;
    Transform offset;
    const Transform* origin = nullptr;
    void* userData = nullptr;

    // Decomposes the matrix into `global` when it is out of date.
    void updateGlobalTransform();
    Armature* getArmature() const { return _armature; }
    Transform* getOffset() { return &offset; }
    Transform* getGlobal() { return &global; }
    const Transform* getOrigin() const { return origin; }
    Matrix* getGlobalTransformMatrix() { return &globalTransformMatrix; }

    bool _globalDirty = false;
    Armature* _armature = nullptr;

protected:
    void clearObject() override;
};

}  // namespace dragonBones
