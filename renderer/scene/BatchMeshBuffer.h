#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kite {
namespace renderer {

class IndexBuffer;
class ModelBatcher;
class VertexBuffer;
class VertexFormat;

// The shared vertex and 16-bit index store of one vertex format: assemblers copy their
// geometry in, and each 65535-vertex page keeps its own store and GPU buffer pair. A page
// is uploaded at the end of its frame only when its bytes differ from what its GPU buffers
// hold, then as a new store of just the bytes written, so the GPU never makes the frame
// wait. Stores and pages only grow and are reused frame after frame.
class BatchMeshBuffer {
public:
    struct OffsetInfo {
        uint32_t byteOffset = 0;
        uint32_t indexOffset = 0;
        uint32_t vertexOffset = 0;
    };

    // Where the next request would go.
    struct Cursor {
        size_t page = 0;
        uint32_t byteOffset = 0;
        uint32_t indexStart = 0;
        uint32_t indexOffset = 0;
        uint32_t vertexOffset = 0;
        bool operator==(const Cursor& other) const {
            return page == other.page && byteOffset == other.byteOffset && indexStart == other.indexStart &&
                   indexOffset == other.indexOffset && vertexOffset == other.vertexOffset;
        }
    };

    // 16-bit indices address this many vertices of a page.
    static constexpr uint32_t kMaxVertices = 65535;

    BatchMeshBuffer(ModelBatcher* batcher, VertexFormat* format);
    ~BatchMeshBuffer();
    BatchMeshBuffer(const BatchMeshBuffer&) = delete;
    BatchMeshBuffer& operator=(const BatchMeshBuffer&) = delete;

    // Reserves room and makes this the batcher's current buffer. A request of more
    // vertices than a page holds cannot be addressed: it is refused with a log line.
    // The room counts as written, unless the caller fills it with writeVertices and
    // writeIndices instead (unwritten set).
    bool request(uint32_t vertexCount, uint32_t indexCount, OffsetInfo* out, bool unwritten = false);
    // Copies bytes into the current page at byteOffset, noting a change only where they
    // differ from what the page's GPU buffer holds.
    void writeVertices(uint32_t byteOffset, const void* bytes, size_t n);
    void writeIndices(uint32_t indexOffset, const uint16_t* indices, size_t count);
    // The caller wrote vertices of unwritten room in place, through getVertexBytes.
    void markVerticesChanged() { _page->verticesChanged = true; }
    void uploadData();
    void reset();

    // A replayed frame writes into the pages as the recorded walk left them, then sends
    // each page of that walk in its order, with the sizes that walk used.
    uint8_t* getPageVertexBytes(size_t page) { return reinterpret_cast<uint8_t*>(_pages[page]->vData.data()); }
    void markPageVerticesChanged(size_t page) { _pages[page]->verticesChanged = true; }
    void uploadUsedPages(size_t lastPage);

    uint8_t* getVertexBytes() { return reinterpret_cast<uint8_t*>(_page->vData.data()); }
    uint16_t* getIndices() { return _page->iData.data(); }
    VertexFormat* getVertexFormat() const { return _vertexFormat; }
    VertexBuffer* getVB() const { return _page->vb; }
    IndexBuffer* getIB() const { return _page->ib; }
    uint32_t getIndexStart() const { return _indexStart; }
    void setIndexStart(uint32_t start) { _indexStart = start; }
    uint32_t getIndexOffset() const { return _indexOffset; }
    uint32_t getVertexOffset() const { return _vertexOffset; }
    size_t getPageCount() const { return _pages.size(); }
    Cursor getCursor() const { return {_arrOffset, _byteOffset, _indexStart, _indexOffset, _vertexOffset}; }
    // Bytes sent to the GPU since the counter was last taken.
    size_t takeUploadedBytes();

private:
    struct Page {
        VertexBuffer* vb = nullptr;
        IndexBuffer* ib = nullptr;
        std::vector<float> vData;
        std::vector<uint16_t> iData;
        // How much of each store its GPU buffer holds, as last uploaded.
        uint32_t uploadedBytes = 0;
        uint32_t uploadedIndices = 0;
        // How much of each store the last walk over the page used.
        uint32_t usedBytes = 0;
        uint32_t usedIndices = 0;
        // Written this frame with bytes the GPU buffer does not hold.
        bool verticesChanged = false;
        bool indicesChanged = false;
    };

    void switchPage();
    void uploadPage(Page& page, uint32_t bytes, uint32_t indices);
    // The index store of page at indexOffset takes count indices, a change noted only
    // where they differ from what its GPU buffer holds.
    void writeIndicesOf(Page& page, uint32_t indexOffset, const uint16_t* indices, size_t count);
    void addPage();
    void growVertexStore(size_t needBytes);
    void growIndexStore(size_t needIndices);

    VertexFormat* _vertexFormat;
    uint32_t _byteOffset = 0;
    uint32_t _indexStart = 0;
    uint32_t _indexOffset = 0;
    uint32_t _vertexOffset = 0;
    uint32_t _bytesPerVertex = 0;
    ModelBatcher* _batcher;
    size_t _arrOffset = 0;
    std::vector<std::unique_ptr<Page>> _pages;
    Page* _page = nullptr;
    size_t _uploadedBytes = 0;
};

}  // namespace renderer
}  // namespace kite
