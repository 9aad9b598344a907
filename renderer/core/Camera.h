#pragma once

#include "foundation/Ref.h"
#include "foundation/math/Mat4.h"
#include "foundation/math/Vec3.h"
#include "renderer/core/View.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace renderer {

class FrameBuffer;
class NodeTransform;

// A viewpoint attached to a scene node, with a perspective or orthographic projection,
// clear values, a normalised viewport, its render stages, an optional target and a
// priority that orders cameras. A camera without a node keeps the world transform last
// given to setWorldMatrix.
class Camera final : public Ref {
public:
    Camera();
    ~Camera() override;

    void setNode(NodeTransform* node);
    NodeTransform* getNode() const { return _node; }
    // 0 perspective, anything else orthographic.
    void setType(uint8_t type) { _projection = type; }
    uint8_t getType() const { return _projection; }
    void setColor(float r, float g, float b, float a);
    const float* getColor() const { return _color; }
    void setDepth(float depth) { _depth = depth; }
    float getDepth() const { return _depth; }
    void setStencil(int32_t stencil) { _stencil = stencil; }
    int32_t getStencil() const { return _stencil; }
    void setCullingMask(int32_t mask) { _cullingMask = mask; }
    int32_t getCullingMask() const { return _cullingMask; }
    void setClearFlags(uint8_t flags) { _clearFlags = flags; }
    uint8_t getClearFlags() const { return _clearFlags; }
    void setStages(const std::vector<std::string>& stages) { _stages = stages; }
    const std::vector<std::string>& getStages() const { return _stages; }
    void setFrameBuffer(FrameBuffer* frameBuffer);
    FrameBuffer* getFrameBuffer() const { return _frameBuffer; }
    void setNear(float value) { _near = value; }
    float getNear() const { return _near; }
    void setFar(float value) { _far = value; }
    float getFar() const { return _far; }
    // Radians.
    void setFov(float value) { _fov = value; }
    float getFov() const { return _fov; }
    // Fractions of the target size.
    void setRect(float x, float y, float width, float height);
    const View::Rect& getRect() const { return _rect; }
    void setOrthoHeight(float value) { _orthoHeight = value; }
    float getOrthoHeight() const { return _orthoHeight; }
    void setPriority(int32_t priority) { _priority = priority; }
    int32_t getPriority() const { return _priority; }

    // The camera's world transform without scale; the node's overrides it at the next update.
    void setWorldMatrix(const Mat4& world);
    void calcMatrices(int32_t width, int32_t height);
    void extractView(View& out, int32_t width, int32_t height);
    // screen: x, y in pixels, z from 0 at the near plane to 1 at the far plane.
    void screenToWorld(Vec3& out, const Vec3& screen, int32_t width, int32_t height);
    void worldToScreen(Vec3& out, const Vec3& world, int32_t width, int32_t height);

    const Mat4& getViewMatrix() const { return _matView; }
    const Mat4& getProjectionMatrix() const { return _matProj; }
    const Mat4& getViewProjMatrix() const { return _matViewProj; }
    const Mat4& getInvViewProjMatrix() const { return _matInvViewProj; }

private:
    void viewportInPixels(int32_t width, int32_t height, float& x, float& y, float& w, float& h) const;

    NodeTransform* _node = nullptr;
    uint8_t _projection = 0;
    float _color[4] = {0.2f, 0.3f, 0.47f, 1.0f};
    float _depth = 1;
    int32_t _stencil = 1;
    int32_t _cullingMask = 1;
    uint8_t _clearFlags = 3;
    std::vector<std::string> _stages;
    FrameBuffer* _frameBuffer = nullptr;
    float _near = 0.01f;
    float _far = 1000.0f;
    float _fov = 3.14159265358979f / 4.0f;
    View::Rect _rect;
    float _orthoHeight = 10;
    Mat4 _worldRT;  // the camera's world rotation-translation
    Mat4 _matView;
    Mat4 _matProj;
    Mat4 _matViewProj;
    Mat4 _matInvViewProj;
    int32_t _priority = 0;
};

}  // namespace renderer
}  // namespace kite
