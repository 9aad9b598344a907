#include "renderer/core/Camera.h"

#include "foundation/math/Quaternion.h"
#include "renderer/core/NodeTransform.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/RetainedSlot.h"

namespace kite {
namespace renderer {

namespace {

float degreesOf(float radians) { return static_cast<float>(radians / 3.1415926 * 180.0); }

}  // namespace

Camera::Camera() = default;

Camera::~Camera() {
    assignRetained(_frameBuffer, nullptr);
    assignRetained(_node, nullptr);
}

void Camera::setNode(NodeTransform* node) { assignRetained(_node, node); }

void Camera::setFrameBuffer(FrameBuffer* frameBuffer) { assignRetained(_frameBuffer, frameBuffer); }

void Camera::setColor(float r, float g, float b, float a) {
    _color[0] = r;
    _color[1] = g;
    _color[2] = b;
    _color[3] = a;
}

void Camera::setRect(float x, float y, float width, float height) { _rect = {x, y, width, height}; }

void Camera::setWorldMatrix(const Mat4& world) {
    Quaternion rotation;
    Vec3 translation;
    world.decompose(nullptr, &rotation, &translation);
    // The world rotation-translation is T x R; the view matrix is its inverse.
    Mat4 rt;
    Mat4::createTranslation(translation, &rt);
    rt.rotate(rotation);
    _worldRT = rt;
}

void Camera::calcMatrices(int32_t width, int32_t height) {
    if (_node != nullptr) _node->getWorldRT(_worldRT);
    _matView = _worldRT;
    _matView.inverse();
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    if (_projection != 0) {
        const float x = aspect * _orthoHeight;
        Mat4::createOrthographicOffCenter(-x, x, -_orthoHeight, _orthoHeight, _near, _far, &_matProj);
    } else {
        Mat4::createPerspective(degreesOf(_fov), aspect, _near, _far, &_matProj);
    }
    Mat4::multiply(_matProj, _matView, &_matViewProj);
    _matInvViewProj = _matViewProj;
    _matInvViewProj.inverse();
}

void Camera::extractView(View& out, int32_t width, int32_t height) {
    if (_frameBuffer != nullptr) {
        width = _frameBuffer->getWidth();
        height = _frameBuffer->getHeight();
    }
    out.rect = {_rect.x * width, _rect.y * height, _rect.w * width, _rect.h * height};
    for (int i = 0; i < 4; ++i) out.color[i] = _color[i];
    out.depth = _depth;
    out.stencil = _stencil;
    out.clearFlags = _clearFlags;
    calcMatrices(width, height);
    out.matView = _matView;
    out.matViewInv = _worldRT;
    out.matProj = _matProj;
    out.matViewProj = _matViewProj;
    out.matInvViewProj = _matInvViewProj;
    out.stages = _stages;
    out.frameBuffer = _frameBuffer;
    out.cullingMask = _cullingMask;
    out.shadowLight = nullptr;
}

void Camera::viewportInPixels(int32_t width, int32_t height, float& x, float& y, float& w, float& h) const {
    x = _rect.x * width;
    y = _rect.y * height;
    w = _rect.w * width;
    h = _rect.h * height;
}

void Camera::screenToWorld(Vec3& out, const Vec3& screen, int32_t width, int32_t height) {
    calcMatrices(width, height);
    float cx, cy, cw, ch;
    viewportInPixels(width, height, cx, cy, cw, ch);
    const float ndcX = 2 * (screen.x - cx) / cw - 1;
    const float ndcY = 2 * (screen.y - cy) / ch - 1;
    // z is the depth worldToScreen gives (0 at the near plane, 1 at the far plane, in the
    // projection's own scale), so the two are inverses for either projection. Reading it
    // as a linear distance between the planes, for a perspective camera, would put every
    // point between the planes at a depth worldToScreen never gave it.
    Vec3::transformMat4(Vec3(ndcX, ndcY, 2 * screen.z - 1), _matInvViewProj, &out);
}

void Camera::worldToScreen(Vec3& out, const Vec3& world, int32_t width, int32_t height) {
    calcMatrices(width, height);
    float cx, cy, cw, ch;
    viewportInPixels(width, height, cx, cy, cw, ch);
    Vec3 q;
    Vec3::transformMat4(world, _matViewProj, &q);
    out.set(cx + cw * (q.x + 1) * 0.5f, cy + ch * (q.y + 1) * 0.5f, q.z * 0.5f + 0.5f);
}

}  // namespace renderer
}  // namespace kite
