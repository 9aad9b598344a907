#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kite {
namespace renderer {

class IndexBuffer;
class ModelBatcher;
class VertexBuffer;
class VertexFormat;

// The shared vertex and 16-bit index store of one vertex format: assemblers copy their
// geometry in, and each 65535-vertex page is uploaded to its own GPU buffer pair once
// per frame. Stores and pages only grow and are reused frame after frame.
class BatchMeshBuffer {
public:
    struct OffsetInfo {
        uint32_t byteOffset = 0;
        uint32_t indexOffset = 0;
        uint32_t vertexOffset = 0;
    };

    // 16-bit indices address this many vertices of a page.
    static constexpr uint32_t kMaxVertices = 65535;

    BatchMeshBuffer(ModelBatcher* batcher, VertexFormat* format);
    ~BatchMeshBuffer();
    BatchMeshBuffer(const BatchMeshBuffer&) = delete;
    BatchMeshBuffer& operator=(const BatchMeshBuffer&) = delete;

    // Reserves room and makes this the batcher's current buffer. A request of more
    // vertices than a page holds cannot be addressed: it is refused with a log line.
    bool request(uint32_t vertexCount, uint32_t indexCount, OffsetInfo* out);
    void uploadData();
    void reset();

    uint8_t* getVertexBytes() { return reinterpret_cast<uint8_t*>(_vData.data()); }
    uint16_t* getIndices() { return _iData.data(); }
    VertexFormat* getVertexFormat() const { return _vertexFormat; }
    VertexBuffer* getVB() const { return _vb; }
    IndexBuffer* getIB() const { return _ib; }
    uint32_t getIndexStart() const { return _indexStart; }
    void setIndexStart(uint32_t start) { _indexStart = start; }
    uint32_t getIndexOffset() const { return _indexOffset; }
    uint32_t getVertexOffset() const { return _vertexOffset; }
    size_t getPageCount() const { return _vbArr.size(); }
    // Bytes sent to the GPU since the counter was last taken.
    size_t takeUploadedBytes();

private:
    void switchPage();
    void addPage();
    void growVertexStore(size_t needBytes);
    void growIndexStore(size_t needIndices);

    std::vector<float> _vData;
    std::vector<uint16_t> _iData;
    VertexFormat* _vertexFormat;
    uint32_t _byteOffset = 0;
    uint32_t _indexStart = 0;
    uint32_t _indexOffset = 0;
    uint32_t _vertexOffset = 0;
    uint32_t _bytesPerVertex = 0;
    ModelBatcher* _batcher;
    size_t _arrOffset = 0;
    std::vector<VertexBuffer*> _vbArr;
    std::vector<IndexBuffer*> _ibArr;
    VertexBuffer* _vb = nullptr;
    IndexBuffer* _ib = nullptr;
    size_t _uploadedBytes = 0;
};

}  // namespace renderer
}  // namespace kite
