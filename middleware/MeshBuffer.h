#pragma once

#include "middleware/IOBuffer.h"

#include <cstddef>
#include <vector>

namespace kite {
namespace renderer {
class IndexBuffer;
class VertexBuffer;
}  // namespace renderer

namespace middleware {

// The shared vertex and index streams of one vertex format, and the GPU buffer pair of
// each page they are uploaded into. When either stream runs out of its page, both are
// uploaded and writing continues from 0 in the next page; writers therefore make room
// in both streams first and only then take the vertex number their indices start from.
class MeshBuffer {
public:
    static constexpr size_t kDefaultIndexBufferSize = 1024000;
    static constexpr size_t kDefaultVertexCount = 65535;
    static constexpr size_t kMaxIndexBytes = 1024000;

    // formatId is the number of 32-bit words per vertex: 5 or 6 for the two middleware
    // formats.
    explicit MeshBuffer(int vertexFormat, size_t indexBufferSize = kDefaultIndexBufferSize,
                        size_t vertexCount = kDefaultVertexCount);
    virtual ~MeshBuffer();
    MeshBuffer(const MeshBuffer&) = delete;
    MeshBuffer& operator=(const MeshBuffer&) = delete;

    IOBuffer& getVB() { return _vb; }
    IOBuffer& getIB() { return _ib; }
    renderer::VertexBuffer* getGLVB(size_t page) const { return page < _vbArr.size() ? _vbArr[page] : nullptr; }
    renderer::IndexBuffer* getGLIB(size_t page) const { return page < _ibArr.size() ? _ibArr[page] : nullptr; }
    size_t getBufferPos() const { return _bufferPos; }
    size_t getPageCount() const { return _vbArr.size(); }
    int getVertexFormat() const { return _vertexFormat; }

    void uploadVB();
    void uploadIB();
    void next();
    void reset();

private:
    void turnPage();
    void addPage();

    std::vector<renderer::IndexBuffer*> _ibArr;
    std::vector<renderer::VertexBuffer*> _vbArr;
    size_t _bufferPos = 0;
    IOBuffer _vb;
    IOBuffer _ib;
    int _vertexFormat;
};

}  // namespace middleware
}  // namespace kite
