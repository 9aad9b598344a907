/*
 * Stores one draw's settings as plain values and its buffers, textures and program as pointers put
 * in place through assignRetained. The setters fill the slots, reset empties them for the next
 * description, and the destructor drops whatever is still held.
 */
#include "renderer/gfx/DrawState.h"

#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/Program.h"
#include "renderer/gfx/RetainedSlot.h"
#include "renderer/gfx/Texture.h"
#include "renderer/gfx/VertexBuffer.h"

namespace kite {
namespace renderer {

namespace {

constexpr size_t kInitialSlots = 10;

template <typename T>
void releaseAll(std::vector<T*>& objects) {
    // The loop variable is a reference, so the list's own slot becomes null and a later release
    // finds nothing left to drop.
    for (T*& object : objects) assignRetained(object, nullptr);
}

}  // namespace

DrawState::DrawState()
    : vertexBuffers(kInitialSlots, nullptr), vertexBufferOffsets(kInitialSlots, 0), textures(kInitialSlots, nullptr) {}

DrawState::~DrawState() { releaseHeldObjects(); }

void DrawState::releaseHeldObjects() {
    releaseAll(vertexBuffers);
    releaseAll(textures);
    assignRetained(indexBuffer, nullptr);
    assignRetained(program, nullptr);
}

void DrawState::reset() {
    releaseHeldObjects();
    // These literals repeat the member initialisers in the header; changing a default in only one
    // place would make a reset state differ from a new one.
    blend = false;
    blendSeparation = false;
    blendColor = 0xffffffff;
    blendEq = blendAlphaEq = 32774;
    blendSrc = blendSrcAlpha = 1;
    blendDst = blendDstAlpha = 0;
    depthTest = false;
    depthWrite = false;
    depthFunc = 513;
    stencilTest = false;
    stencilSeparation = false;
    stencilFuncFront = stencilFuncBack = 519;
    stencilRefFront = stencilRefBack = 0;
    stencilMaskFront = stencilMaskBack = 255;
    stencilFailOpFront = stencilZFailOpFront = stencilZPassOpFront = 7680;
    stencilFailOpBack = stencilZFailOpBack = stencilZPassOpBack = 7680;
    stencilWriteMaskFront = stencilWriteMaskBack = 255;
    cullMode = 1029;
    primitiveType = 4;
    // Stream 0 is a real stream, so no streams is -1. Leftover offsets do no harm because
    // setVertexBuffer writes a slot's offset along with its buffer.
    maxStream = -1;
}

void DrawState::setVertexBuffer(int32_t stream, VertexBuffer* buffer, int32_t start) {
    if (stream < 0) return;
    const size_t index = static_cast<size_t>(stream);
    // Both lists grow together so one index fits both: stream 12 on ten slots makes each 13 long.
    if (index >= vertexBuffers.size()) {
        vertexBuffers.resize(index + 1, nullptr);
        vertexBufferOffsets.resize(index + 1, 0);
    }
    assignRetained(vertexBuffers[index], buffer);
    vertexBufferOffsets[index] = start;
    // Only rises until reset, even for a null buffer, and lower streams may still be null.
    if (stream > maxStream) maxStream = stream;
}

bool DrawState::sameFixedState(const DrawState& o) const {
    // Values count even while their feature is off: two states with blend false but different
    // blendColor are unequal. A new fixed-state field must be added here, or its changes go
    // unnoticed.
    return blend == o.blend && blendSeparation == o.blendSeparation && blendColor == o.blendColor &&
           blendEq == o.blendEq && blendAlphaEq == o.blendAlphaEq && blendSrc == o.blendSrc &&
           blendDst == o.blendDst && blendSrcAlpha == o.blendSrcAlpha && blendDstAlpha == o.blendDstAlpha &&
           depthTest == o.depthTest && depthWrite == o.depthWrite && depthFunc == o.depthFunc &&
           stencilTest == o.stencilTest && stencilSeparation == o.stencilSeparation &&
           stencilFuncFront == o.stencilFuncFront && stencilRefFront == o.stencilRefFront &&
           stencilMaskFront == o.stencilMaskFront && stencilFailOpFront == o.stencilFailOpFront &&
           stencilZFailOpFront == o.stencilZFailOpFront && stencilZPassOpFront == o.stencilZPassOpFront &&
           stencilWriteMaskFront == o.stencilWriteMaskFront && stencilFuncBack == o.stencilFuncBack &&
           stencilRefBack == o.stencilRefBack && stencilMaskBack == o.stencilMaskBack &&
           stencilFailOpBack == o.stencilFailOpBack && stencilZFailOpBack == o.stencilZFailOpBack &&
           stencilZPassOpBack == o.stencilZPassOpBack && stencilWriteMaskBack == o.stencilWriteMaskBack &&
           cullMode == o.cullMode && primitiveType == o.primitiveType;
}

void DrawState::setIndexBuffer(IndexBuffer* buffer) { assignRetained(indexBuffer, buffer); }
void DrawState::setProgram(Program* value) { assignRetained(program, value); }

void DrawState::setTexture(uint32_t unit, Texture* texture) {
    // New units in between stay null.
    if (unit >= textures.size()) textures.resize(unit + 1, nullptr);
    assignRetained(textures[unit], texture);
}

}  // namespace renderer
}  // namespace kite
