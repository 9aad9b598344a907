#pragma once

#include "foundation/Ref.h"
#include "foundation/math/Mat4.h"
#include "foundation/math/Vec3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace renderer {

class DeviceGraphics;
class FrameBuffer;
class NodeTransform;
class RenderBuffer;
class Texture2D;
class View;

// A light attached to a scene node: the uniform values shaders read and, while it casts
// shadows, its shadow map and the view the map is drawn from.
class Light final : public Ref {
public:
    enum LightType : int32_t { DIRECTIONAL = 0, POINT = 1, SPOT = 2, AMBIENT = 3 };

    Light();
    ~Light() override;

    void setType(int32_t type) { _type = type; }
    int32_t getType() const { return _type; }
    void setColor(float r, float g, float b);
    const Vec3& getColor() const { return _color; }
    void setIntensity(float intensity);
    float getIntensity() const { return _intensity; }
    void setRange(float range) { _range = range; }
    float getRange() const { return _range; }
    // Radians.
    void setSpotAngle(float angle);
    float getSpotAngle() const { return _spotAngle; }
    void setSpotExp(float exponent);
    float getSpotExp() const { return _spotExp; }
    const Vec3& getDirectionUniform() const { return _directionUniform; }
    const Vec3& getPositionUniform() const { return _positionUniform; }
    const Vec3& getColorUniform() const { return _colorUniform; }
    // cos(spot angle / 2) and the spot exponent.
    const float* getSpotAngleUniform() const { return _spotUniform; }

    // 0 casts no shadow; the shadow map follows at the next update.
    void setShadowType(int32_t type) { _shadowType = type; }
    int32_t getShadowType() const { return _shadowType; }
    void setShadowResolution(int32_t resolution) { _shadowResolution = resolution; }
    int32_t getShadowResolution() const { return _shadowResolution; }
    void setShadowBias(float bias) { _shadowBias = bias; }
    float getShadowBias() const { return _shadowBias; }
    void setShadowDarkness(float darkness) { _shadowDarkness = darkness; }
    float getShadowDarkness() const { return _shadowDarkness; }
    void setShadowMinDepth(float depth) { _shadowMinDepth = depth; }
    // 1 for a directional light.
    float getShadowMinDepth() const;
    void setShadowMaxDepth(float depth) { _shadowMaxDepth = depth; }
    // 1 for a directional light.
    float getShadowMaxDepth() const;
    void setShadowDepthScale(float scale) { _shadowDepthScale = scale; }
    float getShadowDepthScale() const { return _shadowDepthScale; }
    void setFrustumEdgeFalloff(int32_t falloff) { _frustumEdgeFalloff = falloff; }
    int32_t getFrustumEdgeFalloff() const { return _frustumEdgeFalloff; }
    void setShadowFrustumSize(float size) { _shadowFrustumSize = size; }
    float getShadowFrustumSize() const { return _shadowFrustumSize; }
    Texture2D* getShadowMap() const { return _shadowMap; }
    FrameBuffer* getShadowFrameBuffer() const { return _shadowFrameBuffer; }
    const Mat4& getViewProjMatrix() const { return _viewProjMatrix; }
    const Mat4& getViewPorjMatrix() const { return _viewProjMatrix; }

    void setNode(NodeTransform* node);
    NodeTransform* getNode() const { return _node; }
    // The light's world transform; the node's overrides it at the next update.
    void setWorldMatrix(const Mat4& world);

    // Uniforms from the node's world matrix; the shadow map is made while shadows are on
    // and kept as long as its resolution stays the same.
    void update(DeviceGraphics* device);
    void extractView(View& out, const std::vector<std::string>& stages);

private:
    void generateShadowMap(DeviceGraphics* device);
    void destroyShadowMap();
    void updateWorldRT();

    int32_t _type = DIRECTIONAL;
    Vec3 _color{1, 1, 1};
    float _intensity = 1;
    float _range = 1;
    float _spotAngle = 3.14159265358979f / 3.0f;
    float _spotExp = 1;
    Vec3 _directionUniform;
    Vec3 _positionUniform;
    Vec3 _colorUniform{1, 1, 1};
    float _spotUniform[2];
    int32_t _shadowType = 0;
    FrameBuffer* _shadowFrameBuffer = nullptr;
    Texture2D* _shadowMap = nullptr;
    RenderBuffer* _shadowDepthBuffer = nullptr;
    int32_t _shadowResolution = 1024;
    float _shadowBias = 0.0005f;
    float _shadowDarkness = 1;
    float _shadowMinDepth = 1;
    float _shadowMaxDepth = 1000;
    float _shadowDepthScale = 50;
    int32_t _frustumEdgeFalloff = 0;
    Mat4 _viewProjMatrix;
    float _spotAngleScale = 1;
    float _shadowFrustumSize = 50;
    Mat4 _worldMatrix;
    Mat4 _worldRT;
    NodeTransform* _node = nullptr;
    const Vec3 _forward{0, 0, -1};
};

}  // namespace renderer
}  // namespace kite
