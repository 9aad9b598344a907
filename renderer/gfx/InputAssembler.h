#pragma once

#include <cstdint>

namespace kite {
namespace renderer {

class IndexBuffer;
class VertexBuffer;

// The geometry of one draw: buffers, primitive type and a range. A value type that
// retains its buffers.
class InputAssembler {
public:
    InputAssembler() = default;
    InputAssembler(const InputAssembler& other);
    InputAssembler& operator=(const InputAssembler& other);
    ~InputAssembler();

    // Releases the buffers and restores the defaults.
    void clear();

    void setVertexBuffer(VertexBuffer* buffer);
    void setIndexBuffer(IndexBuffer* buffer);
    VertexBuffer* getVertexBuffer() const { return _vertexBuffer; }
    IndexBuffer* getIndexBuffer() const { return _indexBuffer; }
    void setPrimitiveType(uint32_t type) { _primitiveType = type; }
    uint32_t getPrimitiveType() const { return _primitiveType; }
    void setStart(int32_t start) { _start = start; }
    int32_t getStart() const { return _start; }
    void setCount(int32_t count) { _count = count; }
    int32_t getCount() const { return _count; }

    // The count, or with count -1 the whole index buffer (else the whole vertex buffer).
    uint32_t getPrimitiveCount() const;
    // Whether other continues this range in the same buffers.
    bool isMergeable(const InputAssembler& other) const;

private:
    VertexBuffer* _vertexBuffer = nullptr;
    IndexBuffer* _indexBuffer = nullptr;
    uint32_t _primitiveType = 4;  // GL_TRIANGLES
    int32_t _start = 0;
    int32_t _count = -1;
};

}  // namespace renderer
}  // namespace kite
