#pragma once

#include <cstdint>
#include <vector>

namespace kite {
namespace renderer {

class IndexBuffer;
class Program;
class Texture;
class VertexBuffer;

// Everything one draw asks of GL. The device keeps two: the one being described for the
// next draw and the one the last draw left in GL. Buffers, textures and the program are
// retained while held.
class DrawState {
public:
    DrawState();
    ~DrawState();
    DrawState(const DrawState&) = delete;
    DrawState& operator=(const DrawState&) = delete;

    // Drops the held objects (the lists keep their sizes) and restores every other field
    // to its default; the vertex buffer offsets keep their values.
    void reset();

    void setVertexBuffer(int32_t stream, VertexBuffer* buffer, int32_t start);
    void setIndexBuffer(IndexBuffer* buffer);
    void setProgram(Program* program);
    // Grows the unit list when needed.
    void setTexture(uint32_t unit, Texture* texture);
    Texture* getTexture(uint32_t unit) const { return unit < textures.size() ? textures[unit] : nullptr; }
    // Blend, depth, stencil, cull mode and primitive type equal other's.
    bool sameFixedState(const DrawState& other) const;

    bool blend = false;
    bool blendSeparation = false;
    uint32_t blendColor = 0xffffffff;
    uint16_t blendEq = 32774;  // GL_FUNC_ADD
    uint16_t blendAlphaEq = 32774;
    uint16_t blendSrc = 1;  // GL_ONE
    uint16_t blendDst = 0;  // GL_ZERO
    uint16_t blendSrcAlpha = 1;
    uint16_t blendDstAlpha = 0;

    bool depthTest = false;
    bool depthWrite = false;
    uint16_t depthFunc = 513;  // GL_LESS

    bool stencilTest = false;
    bool stencilSeparation = false;
    uint16_t stencilFuncFront = 519;  // GL_ALWAYS
    int32_t stencilRefFront = 0;
    uint32_t stencilMaskFront = 255;
    uint16_t stencilFailOpFront = 7680;  // GL_KEEP
    uint16_t stencilZFailOpFront = 7680;
    uint16_t stencilZPassOpFront = 7680;
    uint32_t stencilWriteMaskFront = 255;
    uint16_t stencilFuncBack = 519;
    int32_t stencilRefBack = 0;
    uint32_t stencilMaskBack = 255;
    uint16_t stencilFailOpBack = 7680;
    uint16_t stencilZFailOpBack = 7680;
    uint16_t stencilZPassOpBack = 7680;
    uint32_t stencilWriteMaskBack = 255;

    uint16_t cullMode = 1029;  // GL_BACK; 0 culls nothing
    uint16_t primitiveType = 4;  // GL_TRIANGLES

    int32_t maxStream = -1;
    std::vector<VertexBuffer*> vertexBuffers;
    std::vector<int32_t> vertexBufferOffsets;
    IndexBuffer* indexBuffer = nullptr;
    std::vector<Texture*> textures;
    Program* program = nullptr;

private:
    void releaseHeldObjects();
};

}  // namespace renderer
}  // namespace kite
