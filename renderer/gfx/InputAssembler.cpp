/*
 * Holds references to the buffers of one draw and works out the range it covers. The buffer
 * pointers change only through assignRetained, which keeps retain and release calls paired across
 * copying, setting and clearing.
 */
#include "renderer/gfx/InputAssembler.h"

#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/RetainedSlot.h"
#include "renderer/gfx/VertexBuffer.h"

namespace kite {
namespace renderer {

// The member initializers have already nulled both slots, so the assignment finds nothing to
// release.
InputAssembler::InputAssembler(const InputAssembler& other) { *this = other; }

// Assigning an object to itself works too, since assignRetained retains before it releases.
InputAssembler& InputAssembler::operator=(const InputAssembler& other) {
    assignRetained(_vertexBuffer, other._vertexBuffer);
    assignRetained(_indexBuffer, other._indexBuffer);
    _primitiveType = other._primitiveType;
    _start = other._start;
    _count = other._count;
    return *this;
}

InputAssembler::~InputAssembler() { clear(); }

void InputAssembler::clear() {
    assignRetained(_vertexBuffer, nullptr);
    assignRetained(_indexBuffer, nullptr);
    _primitiveType = 4;
    _start = 0;
    _count = -1;
}

void InputAssembler::setVertexBuffer(VertexBuffer* buffer) { assignRetained(_vertexBuffer, buffer); }
void InputAssembler::setIndexBuffer(IndexBuffer* buffer) { assignRetained(_indexBuffer, buffer); }

uint32_t InputAssembler::getPrimitiveCount() const {
    if (_count != -1) return static_cast<uint32_t>(_count);
    if (_indexBuffer) return _indexBuffer->getCount();
    return _vertexBuffer ? _vertexBuffer->getCount() : 0;
}

// With start 0 and count 6, other continues the range only if it starts at 6.
bool InputAssembler::isMergeable(const InputAssembler& other) const {
    return _vertexBuffer == other._vertexBuffer && _indexBuffer == other._indexBuffer &&
           _start + _count == other._start;
}

}  // namespace renderer
}  // namespace kite
