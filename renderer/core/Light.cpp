/*
 * Keeps a light's uniform values and owns the texture, depth buffer and frame buffer of its shadow
 * map. Setters refresh the colour and spot uniforms at once, while direction, position and shadow
 * storage change only in update. extractView then describes the view the map is drawn from and
 * stores its matrix for the stages that read the map, so update has to run before it in a frame.
 */
#include "renderer/core/Light.h"

#include "foundation/math/Quaternion.h"
#include "renderer/core/NodeTransform.h"
#include "renderer/core/View.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/RenderBuffer.h"
#include "renderer/gfx/RendererLog.h"
#include "renderer/gfx/RetainedSlot.h"
#include "renderer/gfx/Texture2D.h"

#include <cmath>
#include <new>

namespace kite {
namespace renderer {

namespace {

// createPerspective takes degrees while the light stores radians; the default pi / 3 becomes about
// 60.
float degreesOf(float radians) { return static_cast<float>(radians / 3.1415926 * 180.0); }

// Nulling the pointer makes a second release harmless, so destroyShadowMap can run on a partly
// built or empty set.
template <typename T>
void releaseOwned(T*& object) {
    if (object != nullptr) object->release();
    object = nullptr;
}

}  // namespace

Light::Light() {
    // The array has no initializer of its own, so it is filled here; the default angle gives
    // cos(pi / 6), about 0.866.
    _spotUniform[0] = std::cos(_spotAngle * 0.5f);
    _spotUniform[1] = _spotExp;
}

Light::~Light() {
    destroyShadowMap();
    assignRetained(_node, nullptr);
}

void Light::setColor(float r, float g, float b) {
    _color.set(r, g, b);
    // Computed from the plain colour each time, so repeated intensity changes do not build up:
    // colour 0.5 at intensity 2 gives 1.0, and back at 1 gives 0.5.
    _colorUniform = _color * _intensity;
}

void Light::setIntensity(float intensity) {
    _intensity = intensity;
    _colorUniform = _color * _intensity;
}

void Light::setSpotAngle(float angle) {
    _spotAngle = angle;
    _spotUniform[0] = std::cos(angle * 0.5f);
}

void Light::setSpotExp(float exponent) {
    _spotExp = exponent;
    _spotUniform[1] = exponent;
}

// Only the reported value is fixed at 1 for a directional light; extractView still builds the
// projection from the stored depths.
float Light::getShadowMinDepth() const { return _type == DIRECTIONAL ? 1.0f : _shadowMinDepth; }

float Light::getShadowMaxDepth() const { return _type == DIRECTIONAL ? 1.0f : _shadowMaxDepth; }

void Light::setNode(NodeTransform* node) { assignRetained(_node, node); }

// Scale is left out of _worldRT, so it does not reach the view matrix made from it.
void Light::setWorldMatrix(const Mat4& world) {
    _worldMatrix = world;
    Quaternion rotation;
    Vec3 translation;
    world.decompose(nullptr, &rotation, &translation);
    // Translation after rotation (T x R), as the node's own rotation-translation is built.
    Mat4::createTranslation(translation, &_worldRT);
    _worldRT.rotate(rotation);
}

// Without a node, the matrix from setWorldMatrix stays in use.
void Light::updateWorldRT() {
    if (_node != nullptr) _node->getWorldRT(_worldRT);
}

void Light::update(DeviceGraphics* device) {
    if (_node != nullptr) _worldMatrix = _node->getWorldMatrix();
    // The 0 as fourth component drops the translation, so moving the light does not change its
    // direction.
    _worldMatrix.transformVector(_forward.x, _forward.y, _forward.z, 0.0f, &_directionUniform);
    _positionUniform.set(_worldMatrix.m[12], _worldMatrix.m[13], _worldMatrix.m[14]);
    if (_shadowType == 0) {
        destroyShadowMap();
        return;
    }
    // Rebuilding the map every frame would cost a texture, a render buffer and a frame
    // buffer per shadow light per frame; only a new resolution needs new storage.
    if (_shadowMap != nullptr && _shadowMap->getWidth() == _shadowResolution) return;
    destroyShadowMap();
    generateShadowMap(device);
}

void Light::destroyShadowMap() {
    // The frame buffer goes first because the other two are attached to it.
    releaseOwned(_shadowFrameBuffer);
    releaseOwned(_shadowDepthBuffer);
    releaseOwned(_shadowMap);
}

// Expects the three pointers to be null, as update leaves them by calling destroyShadowMap first;
// otherwise the old objects would be lost. On a null device or a bad resolution they stay null.
void Light::generateShadowMap(DeviceGraphics* device) {
    if (device == nullptr) return;
    // The size is cast to uint16_t below, where 70000 would wrap to 4464.
    if (_shadowResolution < 1 || _shadowResolution > 65535) {
        rendererLog('W', 150, "Shadow resolution %d is out of range; no shadow map is made.", _shadowResolution);
        return;
    }
    const auto size = static_cast<uint16_t>(_shadowResolution);
    _shadowMap = new (std::nothrow) Texture2D();
    _shadowDepthBuffer = new (std::nothrow) RenderBuffer();
    _shadowFrameBuffer = new (std::nothrow) FrameBuffer();
    // The nothrow form gives null when memory runs out; whatever was made is released, so the map
    // exists complete or not at all.
    if (_shadowMap == nullptr || _shadowDepthBuffer == nullptr || _shadowFrameBuffer == nullptr) {
        destroyShadowMap();
        return;
    }
    Texture::Options options;
    options.width = size;
    options.height = size;
    options.glInternalFormat = 6408;  // GL_RGBA
    options.glFormat = 6408;
    options.glType = 5121;  // GL_UNSIGNED_BYTE
    options.wrapS = options.wrapT = 33071;  // GL_CLAMP_TO_EDGE
    options.minFilter = options.magFilter = options.mipFilter = Texture::kFilterLinear;
    options.genMipmaps = false;
    options.anisotropy = 1;
    _shadowMap->init(device, options);
    _shadowDepthBuffer->init(device, 33189, size, size);  // GL_DEPTH_COMPONENT16
    _shadowFrameBuffer->init(device, size, size);
    _shadowFrameBuffer->setColorBuffer(_shadowMap, 0);
    _shadowFrameBuffer->setDepthBuffer(_shadowDepthBuffer);
}

void Light::extractView(View& out, const std::vector<std::string>& stages) {
    out.shadowLight = this;
    out.rect = {0, 0, static_cast<float>(_shadowResolution), static_cast<float>(_shadowResolution)};
    for (float& channel : out.color) channel = 1.0f;
    out.depth = 1;
    out.stencil = 1;
    out.clearFlags = 3;
    out.stages = stages;
    out.frameBuffer = _shadowFrameBuffer;
    switch (_type) {
        case DIRECTIONAL: {
            updateWorldRT();
            out.matView = _worldRT;
            // _worldRT leads from light space to world space; a view matrix needs the opposite
            // direction.
            out.matView.inverse();
            // Half the size lies on each side of the light: the default 50 spans -25 to 25.
            const float x = _shadowFrustumSize * 0.5f;
            Mat4::createOrthographicOffCenter(-x, x, -x, x, _shadowMinDepth, _shadowMaxDepth, &out.matProj);
            break;
        }
        case SPOT:
            updateWorldRT();
            out.matView = _worldRT;
            out.matView.inverse();
            // The aspect ratio is 1 because the shadow map is square.
            Mat4::createPerspective(degreesOf(_spotAngle * _spotAngleScale), 1.0f, _shadowMinDepth, _shadowMaxDepth,
                                    &out.matProj);
            break;
        case POINT:
        case AMBIENT:
            break;
        default:
            rendererLog('W', 167, "Shadow of this light type is not supported");
            break;
    }
    Mat4::multiply(out.matProj, out.matView, &out.matViewProj);
    out.matInvViewProj = out.matViewProj;
    out.matInvViewProj.inverse();
    // Kept for uploadShadowReceiverUniforms, so receivers project with the same matrix the map was
    // drawn with.
    _viewProjMatrix = out.matViewProj;
    // -1 has every bit set, so the mask excludes no group.
    out.cullingMask = -1;
}

}  // namespace renderer
}  // namespace kite
