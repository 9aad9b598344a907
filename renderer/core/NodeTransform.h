#pragma once

#include "foundation/Ref.h"

namespace kite {

class Mat4;
class Vec3;

namespace renderer {

// What cameras, lights and models read of the scene node they are attached to. The
// scene graph's node proxies implement it; the renderer needs nothing else of a node.
class NodeTransform : public Ref {
public:
    ~NodeTransform() override = default;

    virtual const Mat4& getWorldMatrix() const = 0;
    // World rotation and translation without scale.
    virtual void getWorldRT(Mat4& out) const = 0;
    virtual void getWorldPosition(Vec3& out) const = 0;

protected:
    NodeTransform() = default;
};

}  // namespace renderer
}  // namespace kite
