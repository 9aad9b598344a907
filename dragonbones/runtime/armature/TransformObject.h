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
    // Per-frame fields first: they share cache lines with the subclasses' hot fields.
    Matrix globalTransformMatrix;
    Transform offset;
    const Transform* origin = nullptr;
    Armature* _armature = nullptr;
    bool _globalDirty = false;
    Transform global;
    void* userData = nullptr;

    // Decomposes the matrix into `global` when it is out of date.
    void updateGlobalTransform();
    Armature* getArmature() const { return _armature; }
    Transform* getOffset() { return &offset; }
    Transform* getGlobal() { return &global; }
    const Transform* getOrigin() const { return origin; }
    Matrix* getGlobalTransformMatrix() { return &globalTransformMatrix; }

protected:
    void clearObject() override;
};

}  // namespace dragonBones
