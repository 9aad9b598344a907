#pragma once

#include "foundation/Ref.h"

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kite {

class Mat4;
class Vec4;

namespace renderer {

class DrawState;
class FrameBuffer;
class IndexBuffer;
class Program;
class RenderTarget;
class Texture;
class VertexBuffer;

// The single graphics device: setters describe the next draw from scratch, and draw
// sends GL only what differs from the state the previous draw left. It also owns the
// frame buffer binding, viewport, scissor and clearing. Main thread only.
class DeviceGraphics final : public Ref {
public:
    struct Capacity {
        int32_t maxVextexTextures = 0;
        int32_t maxFragUniforms = 0;
        int32_t maxTextureUints = 0;
        int32_t maxVertexAttributes = 0;
        int32_t maxDrawBuffers = 0;
        int32_t maxColorAttatchments = 0;
    };

    // Bits of the clear flags.
    static constexpr uint8_t kClearColor = 1;
    static constexpr uint8_t kClearDepth = 2;
    static constexpr uint8_t kClearStencil = 4;

    // Made on first use, with the GL context current.
    static DeviceGraphics* getInstance();
    static void destroy();

    const Capacity& getCapacity() const { return _capacity; }
    int32_t getDrawCalls() const { return _drawCalls; }
    void resetDrawCalls() { _drawCalls = 0; }

    // Null binds the framebuffer that was bound when the device was made.
    void setFrameBuffer(FrameBuffer* frameBuffer);
    FrameBuffer* getFrameBuffer() const { return _frameBuffer; }
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height);
    void setScissor(int32_t x, int32_t y, int32_t width, int32_t height);
    // color: four floats, read when the colour bit is set.
    void clear(uint8_t flags, const float* color, double depth, int32_t stencil);

    void enableBlend();
    void enableDepthTest();
    void enableDepthWrite();
    void enableStencilTest();
    void setDepthFunc(uint16_t func);
    void setCullMode(uint16_t mode);
    void setPrimitiveType(uint16_t type);
    void setBlendColor(uint32_t rgba);
    void setBlendColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void setBlendFunc(uint16_t src, uint16_t dst);
    void setBlendFuncSeparate(uint16_t src, uint16_t dst, uint16_t srcAlpha, uint16_t dstAlpha);
    void setBlendEquation(uint16_t eq);
    void setBlendEquationSeparate(uint16_t eq, uint16_t alphaEq);
    void setStencilFunc(uint16_t func, int32_t ref, uint32_t mask);
    void setStencilFuncFront(uint16_t func, int32_t ref, uint32_t mask);
    void setStencilFuncBack(uint16_t func, int32_t ref, uint32_t mask);
    void setStencilOp(uint16_t failOp, uint16_t zFailOp, uint16_t zPassOp, uint32_t writeMask);
    void setStencilOpFront(uint16_t failOp, uint16_t zFailOp, uint16_t zPassOp, uint32_t writeMask);
    void setStencilOpBack(uint16_t failOp, uint16_t zFailOp, uint16_t zPassOp, uint32_t writeMask);
    // start is counted in vertices.
    void setVertexBuffer(int32_t stream, VertexBuffer* buffer, int32_t start = 0);
    void setIndexBuffer(IndexBuffer* buffer);
    void setProgram(Program* program);
    // Puts the texture in the unit and stores the sampler uniform nameHash = unit.
    void setTexture(uint64_t nameHash, Texture* texture, int32_t unit);
    // textures[i] goes to units[i]; the uniform nameHash holds the unit list.
    void setTextureArray(uint64_t nameHash, const std::vector<Texture*>& textures, const std::vector<int32_t>& units);

    void setUniform(uint64_t nameHash, int32_t value);
    void setUniform(uint64_t nameHash, float value);
    void setUniformiv(uint64_t nameHash, size_t n, const int32_t* values, int32_t count);
    void setUniformfv(uint64_t nameHash, size_t n, const float* values, int32_t count);
    void setUniformVec4(uint64_t nameHash, const Vec4& value);
    void setUniformMat4(uint64_t nameHash, const Mat4& value);
    // The one uniform store: byteSize bytes of elementType (0 float, 1 int), count values.
    void setUniform(uint64_t nameHash, const void* data, uint32_t byteSize, uint8_t elementType, int32_t count);

    // Commits the next state, draws count vertices (or indices, from index base) and
    // starts a fresh next state.
    void draw(uint32_t base, int32_t count);

    // Re-binds what the last draw left, after buffers and textures bound their own.
    void restoreTexture(uint32_t unit);
    void restoreIndexBuffer();

    int32_t getDefaultFramebuffer() const { return _defaultFramebuffer; }

private:
    struct UniformValue {
        std::vector<uint8_t> data;
        int32_t count = 0;
        bool dirty = true;
        uint8_t elementType = 0;
    };

    DeviceGraphics();
    ~DeviceGraphics() override;

    void queryCapacity();
    void setDefaultGLState();
    void attachTarget(GLenum attachment, RenderTarget* target);
    void attachFrameBuffer(FrameBuffer* frameBuffer);

    void commitBlendStates();
    void sendBlendColor(uint32_t rgba);
    void commitDepthStates();
    void commitStencilStates();
    void commitCullMode();
    void commitVertexAttributes();
    bool vertexInputsUnchanged() const;
    void setupStream(int32_t stream);
    void disableAllAttributes();
    void commitIndexBuffer();
    bool commitProgram();
    void commitTextures();
    void commitUniforms(bool programChanged);
    void finishDraw();
    // Whether the next draw asks for the blend, depth, stencil, cull, vertex input and
    // program state the last one left GL with: its draw commits only textures and uniforms.
    bool repeatsLastDraw() const;

    int32_t _vx = 0, _vy = 0, _vw = 0, _vh = 0;
    int32_t _sx = 0, _sy = 0, _sw = 0, _sh = 0;
    int32_t _drawCalls = 0;
    // The cache's count of render-state changes when the last draw had committed.
    uint32_t _renderStateChanges = 0;
    // A uniform value was set since the last draw.
    bool _uniformChanged = true;
    int32_t _defaultFramebuffer = 0;
    Capacity _capacity;
    FrameBuffer* _frameBuffer = nullptr;
    std::vector<int32_t> _enabledAttributes;
    std::vector<int32_t> _newAttributes;
    std::unordered_map<uint64_t, UniformValue> _uniforms;
    std::unique_ptr<DrawState> _nextState;
    std::unique_ptr<DrawState> _currentState;
};

}  // namespace renderer
}  // namespace kite
