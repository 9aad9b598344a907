#pragma once

#include "../gfx/GfxTestSupport.h"

#include "foundation/math/Mat4.h"
#include "foundation/math/Vec3.h"
#include "renderer/core/NodeTransform.h"
#include "renderer/core/ProgramLib.h"
#include "renderer/core/TechniqueParameter.h"

#include <string>
#include <vector>

namespace kite {
namespace renderer {

class Effect;
class Pass;

namespace test {

// A scene node with a world matrix of rotation and translation only.
class FakeNode final : public NodeTransform {
public:
    FakeNode() = default;
    explicit FakeNode(const Vec3& position) { setPosition(position); }
    void setPosition(const Vec3& position);
    void setWorld(const Mat4& world) { _world = world; }

    const Mat4& getWorldMatrix() const override { return _world; }
    void getWorldRT(Mat4& out) const override { out = _world; }
    void getWorldPosition(Vec3& out) const override { out.set(_world.m[12], _world.m[13], _world.m[14]); }

private:
    Mat4 _world;
};

// An autoreleased node, effect and pass, living until the test's pool is cleared.
FakeNode* makeNode(const Vec3& position);
Pass* makePass(const std::string& program, const std::string& stage);
// One technique of the given passes.
Effect* makeEffect(const std::vector<Pass*>& passes);

Technique::Parameter colorParameter(const std::string& name, float r, float g, float b, float a);

// Lines the renderer wrote that contain text.
size_t countLines(const std::string& log, const std::string& text);

}  // namespace test
}  // namespace renderer
}  // namespace kite
