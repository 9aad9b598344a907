#pragma once

#include "foundation/AutoreleasePool.h"
#include "host/gl/GLSurface.h"
#include "renderer/core/Scene.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kite {
namespace renderer {
class Camera;
class DeviceGraphics;
class EffectBase;
class ForwardRenderer;
class FrameBuffer;
class NodeProxy;
class Pass;
class RenderBuffer;
class RenderFlow;
class Texture2D;
}  // namespace renderer

namespace tools {

// A headless GL context with the whole 2D frame path behind it: device, forward
// renderer with one sprite program ("sprite": vertex colour times the "color"
// property), an orthographic camera over [0, width] x [0, height] drawing into an
// offscreen target, the scene and the render flow.
class HeadlessStage {
public:
    struct FrameStats {
        int32_t drawCalls = 0;
        size_t models = 0;
        size_t uploadedBytes = 0;
    };

    // Null, with a message on standard error, when no GL context can be made.
    static std::unique_ptr<HeadlessStage> create(int width, int height, const std::array<float, 4>& clearColor);
    ~HeadlessStage();

    FrameStats renderFrame(renderer::NodeProxy* root, float dt = 1.0f / 60);
    // RGBA rows from the top, as image files store them.
    std::vector<uint8_t> readPixels() const;
    bool writePng(const std::string& path) const;

    // An effect of the sprite program tinted by color; premultiplied blends with GL_ONE.
    renderer::EffectBase* makeEffect(const std::array<float, 4>& color, bool premultiplied);
    // An effect of the textured sprite program ("sprite-texture": the texture's colour
    // times the vertex colour), blending straight alpha.
    renderer::EffectBase* makeTexturedEffect(renderer::Texture2D* texture);
    // A linear-filtered RGBA texture the stage owns; rgba holds width x height pixels.
    renderer::Texture2D* makeTexture(int width, int height, const std::vector<uint8_t>& rgba);

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    renderer::RenderFlow* getRenderFlow() const { return _flow.get(); }

private:
    HeadlessStage(int width, int height, std::unique_ptr<GLSurface> surface);
    bool setUp(const std::array<float, 4>& clearColor);
    // The one-technique effect of pass, which it takes over.
    static renderer::EffectBase* effectOf(renderer::Pass* pass);

    int _width;
    int _height;
    std::unique_ptr<GLSurface> _surface;
    std::unique_ptr<AutoreleasePool> _pool;
    renderer::DeviceGraphics* _device = nullptr;
    renderer::Texture2D* _defaultTexture = nullptr;
    renderer::Texture2D* _colour = nullptr;
    renderer::RenderBuffer* _depthStencil = nullptr;
    renderer::FrameBuffer* _frameBuffer = nullptr;
    renderer::ForwardRenderer* _forward = nullptr;
    renderer::Scene _scene;
    std::unique_ptr<renderer::RenderFlow> _flow;
    std::vector<renderer::Texture2D*> _textures;
};

}  // namespace tools
}  // namespace kite
