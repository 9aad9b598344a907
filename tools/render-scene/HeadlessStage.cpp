/*
 * Sets up an offscreen 2D renderer, draws node trees with it and hands back the picture as pixels
 * or a PNG. create makes the GL context current, then setUp builds the device, the render target,
 * the forward renderer with two sprite programs, the camera and finally the render flow that ties
 * them together. renderFrame draws into the stage's own frame buffer, which readPixels and
 * writePng read afterwards. Effects and textures made here stay under the stage's ownership, and
 * the destructor takes everything down in an order that keeps the device and context alive until
 * their users are gone.
 */
#include "tools/render-scene/HeadlessStage.h"

#include "foundation/image/ImageWriter.h"
#include "foundation/math/Vec3.h"
#include "renderer/core/Camera.h"
#include "renderer/core/Effect.h"
#include "renderer/core/ForwardRenderer.h"
#include "renderer/core/NodeTransform.h"
#include "renderer/core/Pass.h"
#include "renderer/core/Technique.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/GLStateCache.h"
#include "renderer/gfx/RenderBuffer.h"
#include "renderer/gfx/Texture2D.h"
#include "renderer/scene/RenderFlow.h"

#include <GLES3/gl3.h>

#include <cstdio>

namespace kite {
namespace tools {

using namespace renderer;

namespace {
// Both vertex shaders declare the same three attributes, so one vertex layout serves either
// program. This one leaves a_uv0 unread.
const char* const kSpriteVertex = R"(
attribute vec2 a_position;
attribute vec2 a_uv0;
attribute vec4 a_color;
uniform mat4 kt_matViewProj;
uniform mat4 kt_matWorld;
varying vec4 v_color;
void main() {
    v_color = a_color;
    gl_Position = kt_matViewProj * kt_matWorld * vec4(a_position, 0.0, 1.0);
}
)";

// The uniform's name has to match the "color" property that makeEffect sets on its pass.
const char* const kSpriteFragment = R"(
precision mediump float;
uniform vec4 color;
varying vec4 v_color;
void main() { gl_FragColor = color * v_color; }
)";

// Unlike the plain sprite shader, this one hands the texture coordinates on to the fragment stage.
const char* const kTexturedVertex = R"(
attribute vec2 a_position;
attribute vec2 a_uv0;
attribute vec4 a_color;
uniform mat4 kt_matViewProj;
uniform mat4 kt_matWorld;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv0;
    v_color = a_color;
    gl_Position = kt_matViewProj * kt_matWorld * vec4(a_position, 0.0, 1.0);
}
)";

// The sampler is filled from the "texture" property of makeTexturedEffect. There is no tint
// uniform here, so tinting is left to the vertex colour.
const char* const kTexturedFragment = R"(
precision mediump float;
uniform sampler2D texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() { gl_FragColor = texture2D(texture, v_uv) * v_color; }
)";

// The camera's node: a fixed point above the middle of the picture.
class CameraNode final : public NodeTransform {
public:
    // Elements 12 to 14 are the translation column. Height 10 puts sprites at z 0 ten units in
    // front of the camera, inside the near and far planes of 1 and 100 that setUp chooses.
    CameraNode(float x, float y) { _world.m[12] = x, _world.m[13] = y, _world.m[14] = 10; }
    const Mat4& getWorldMatrix() const override { return _world; }
    void getWorldRT(Mat4& out) const override { out = _world; }
    void getWorldPosition(Vec3& out) const override { out.set(_world.m[12], _world.m[13], _world.m[14]); }

private:
    Mat4 _world;
};
}  // namespace

std::unique_ptr<HeadlessStage> HeadlessStage::create(int width, int height, const std::array<float, 4>& clearColor) {
    GLSurface::Options options;
    options.width = width;
    options.height = height;
    std::unique_ptr<GLSurface> surface = GLSurface::create(options);
    if (!surface || !surface->makeCurrent()) {
        fprintf(stderr, "no headless OpenGL ES context\n");
        return nullptr;
    }
    // A new context starts with GL's defaults, whatever an earlier stage's left bound.
    glStateCache::reset();
    std::unique_ptr<HeadlessStage> stage(new HeadlessStage(width, height, std::move(surface)));
    // When setUp stops halfway, the unique_ptr destroys the partly built stage, which is why the
    // destructor tests its pointers for null.
    if (!stage->setUp(clearColor)) return nullptr;
    return stage;
}

// The autorelease pool exists from before setUp until near the end of the destructor, spanning the
// time in which effects are handed out.
HeadlessStage::HeadlessStage(int width, int height, std::unique_ptr<GLSurface> surface)
    : _width(width), _height(height), _surface(std::move(surface)), _pool(new AutoreleasePool("render-scene")) {}

bool HeadlessStage::setUp(const std::array<float, 4>& clearColor) {
    _device = DeviceGraphics::getInstance();
    if (_device == nullptr) return false;
    // One opaque white pixel, given to the forward renderer as its default texture: multiplying by
    // white leaves a colour unchanged.
    uint8_t white[4] = {255, 255, 255, 255};
    Texture::Options textureOptions;
    textureOptions.width = textureOptions.height = 1;
    textureOptions.glInternalFormat = textureOptions.glFormat = GL_RGBA;
    textureOptions.images = {{white, sizeof(white)}};
    _defaultTexture = new Texture2D();
    _defaultTexture->init(_device, textureOptions);

    Texture::Options colourOptions;
    // Texture, depth buffer and frame buffer take 16-bit sizes, so width and height must not
    // exceed 65535.
    colourOptions.width = static_cast<uint16_t>(_width);
    colourOptions.height = static_cast<uint16_t>(_height);
    colourOptions.glInternalFormat = colourOptions.glFormat = GL_RGBA;
    colourOptions.minFilter = colourOptions.magFilter = Texture::kFilterNearest;
    _colour = new Texture2D();
    _colour->init(_device, colourOptions);
    _depthStencil = new RenderBuffer();
    // The target carries stencil bits beside depth, because masks are drawn through the stencil
    // buffer.
    _depthStencil->init(_device, GL_DEPTH24_STENCIL8, static_cast<uint16_t>(_width), static_cast<uint16_t>(_height));
    _frameBuffer = new FrameBuffer();
    _frameBuffer->init(_device, static_cast<uint16_t>(_width), static_cast<uint16_t>(_height));
    _frameBuffer->setColorBuffer(_colour, 0);
    _frameBuffer->setDepthStencilBuffer(_depthStencil);

    ProgramLib::Template sprite;
    sprite.name = "sprite";
    sprite.vert = kSpriteVertex;
    sprite.frag = kSpriteFragment;
    ProgramLib::Template textured;
    textured.name = "sprite-texture";
    textured.vert = kTexturedVertex;
    textured.frag = kTexturedFragment;
    std::vector<ProgramLib::Template> templates = {sprite, textured};
    _forward = new ForwardRenderer();
    if (!_forward->init(_device, templates, _defaultTexture)) return false;
    const float width = static_cast<float>(_width), height = static_cast<float>(_height);
    // The source is a static setting that can outlive this call, so the lambda captures the two
    // numbers by value rather than the stage. The destructor clears it again.
    ForwardRenderer::setViewSizeSource([width, height] { return Vec2(width, height); });

    auto* camera = new Camera();
    camera->setType(1);
    // The ortho height is half the visible height. For a picture 100 high the camera sits at y 50
    // and sees 50 either way, which gives the range 0 to 100.
    camera->setOrthoHeight(height / 2);
    camera->setNear(1);
    camera->setFar(100);
    auto* node = new CameraNode(width / 2, height / 2);
    camera->setNode(node);
    // Gives up the reference that came with new, leaving the node to the camera.
    node->release();
    camera->setFrameBuffer(_frameBuffer);
    // Must be the stage name that makeEffect and makeTexturedEffect give their passes, or the
    // camera would not draw them.
    camera->setStages({"transparent"});
    camera->setColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    camera->setClearFlags(DeviceGraphics::kClearColor | DeviceGraphics::kClearDepth | DeviceGraphics::kClearStencil);
    _scene.addCamera(camera);
    camera->release();

    // Built last, since it takes the device, the scene and the forward renderer as raw pointers.
    _flow.reset(new RenderFlow(_device, &_scene, _forward));
    return true;
}

HeadlessStage::~HeadlessStage() {
    // The flow goes first because it works on the device, scene and renderer that are taken down
    // after it.
    _flow.reset();
    for (Texture2D* texture : _textures) texture->release();
    ForwardRenderer::setViewSizeSource(nullptr);
    if (_forward != nullptr) _forward->release();
    // The device must not keep the frame buffer as its current one once the stage drops its
    // reference.
    if (_device != nullptr && _device->getFrameBuffer() == _frameBuffer) _device->setFrameBuffer(nullptr);
    for (Ref* object : std::initializer_list<Ref*>{_frameBuffer, _depthStencil, _colour, _defaultTexture}) {
        if (object != nullptr) object->release();
    }
    // Draining the pool releases the autoreleased effects while the device still exists. The GL
    // surface is a member and so outlives this whole body, including the device's destruction.
    _pool.reset();
    DeviceGraphics::destroy();
}

HeadlessStage::FrameStats HeadlessStage::renderFrame(NodeProxy* root, float dt) {
    // The counter is cleared before drawing, so the figure read back below covers this frame
    // alone.
    _device->resetDrawCalls();
    _flow->render(root, dt);
    FrameStats stats;
    stats.drawCalls = _device->getDrawCalls();
    stats.models = _flow->getModelBatcher()->getFrameStats().models;
    stats.uploadedBytes = _flow->getModelBatcher()->getFrameStats().uploadedBytes;
    return stats;
}

// Returns an empty vector when the surface does not deliver the full picture; writePng relies on
// that to detect failure.
std::vector<uint8_t> HeadlessStage::readPixels() const {
    GLint bound = 0;
    // The binding is changed behind the device's back, so the old one is remembered and restored;
    // otherwise later drawing could go to a different target than the device assumes.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, _frameBuffer->getHandle());
    std::vector<uint8_t> bottomUp = _surface->readPixels(0, 0, _width, _height);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    if (bottomUp.size() != static_cast<size_t>(_width) * _height * 4) return {};
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = static_cast<size_t>(_width) * 4;
    for (int y = 0; y < _height; ++y) {
        // GL delivers the bottom row first. With a height of 4, output row 0 is copied from row 3
        // and output row 3 from row 0.
        std::copy_n(&bottomUp[static_cast<size_t>(_height - 1 - y) * row], row, &topDown[static_cast<size_t>(y) * row]);
    }
    return topDown;
}

bool HeadlessStage::writePng(const std::string& path) const {
    const std::vector<uint8_t> pixels = readPixels();
    std::vector<unsigned char> encoded;
    // Each step runs only if the one before succeeded, so no file is written for a failed read or
    // encoding.
    return !pixels.empty() && ImageWriter::encodePng(pixels.data(), _width, _height, 4, encoded) &&
           ImageWriter::writeAtomically(path, encoded);
}

// Consumes the caller's reference to pass: the list holds it after pushBack, which keeps the later
// getProgramName call valid. The returned effect is autoreleased, so a caller does not release it
// and must retain it to keep it beyond the pool.
EffectBase* HeadlessStage::effectOf(Pass* pass) {
    Vector<Pass> passes;
    passes.pushBack(pass);
    pass->release();
    auto* technique = new Technique(pass->getProgramName(), passes);
    Vector<Technique> techniques;
    techniques.pushBack(technique);
    technique->release();
    auto* effect = new Effect();
    effect->init(techniques);
    effect->autorelease();
    return effect;
}

EffectBase* HeadlessStage::makeEffect(const std::array<float, 4>& color, bool premultiplied) {
    auto* pass = new Pass("sprite", nullptr);
    pass->setStage("transparent");
    pass->setCullMode(0);
    pass->setProperty("color", Technique::Parameter("color", Technique::Parameter::Type::FLOAT4, color.data(), 1));
    if (premultiplied) {
        // The source factor is GL_ONE because the colour already contains its alpha:
        // half-transparent red is passed as (0.5, 0, 0, 0.5), not (1, 0, 0, 0.5).
        pass->setBlend(true, GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA,
                       0xFFFFFFFF);
    } else {
        // Alpha has its own factors, so an opaque target stays opaque: source alpha 0.5 over 1
        // gives 0.5 + 1 x 0.5 = 1, whereas GL_SRC_ALPHA there would give 0.25 + 0.5 = 0.75.
        pass->setBlend(true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, GL_ONE,
                       GL_ONE_MINUS_SRC_ALPHA, 0xFFFFFFFF);
    }
    return effectOf(pass);
}

EffectBase* HeadlessStage::makeTexturedEffect(Texture2D* texture) {
    auto* pass = new Pass("sprite-texture", nullptr);
    pass->setStage("transparent");
    pass->setCullMode(0);
    pass->setProperty("texture", Technique::Parameter("texture", Technique::Parameter::Type::TEXTURE_2D, texture));
    pass->setBlend(true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, GL_ONE,
                   GL_ONE_MINUS_SRC_ALPHA, 0xFFFFFFFF);
    return effectOf(pass);
}

Texture2D* HeadlessStage::makeTexture(int width, int height, const std::vector<uint8_t>& rgba) {
    // Rejects empty sizes and buffers of the wrong length; a 2 x 2 texture needs exactly 16 bytes.
    // Widening before multiplying keeps the product from overflowing int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return nullptr;
    Texture::Options options;
    options.width = static_cast<uint16_t>(width);
    options.height = static_cast<uint16_t>(height);
    options.glInternalFormat = options.glFormat = GL_RGBA;
    std::vector<uint8_t> pixels = rgba;
    options.images = {{pixels.data(), pixels.size()}};
    auto* texture = new Texture2D();
    texture->init(_device, options);
    // The stage keeps the reference from new and releases it in the destructor, so callers must
    // not release the texture or use it after the stage is gone.
    _textures.push_back(texture);
    return texture;
}

}  // namespace tools
}  // namespace kite
