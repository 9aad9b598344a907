/*
 * Packs the geometry of assemblers that share a vertex format into pages of CPU memory and sends
 * changed pages to the GPU. request hands out consecutive room and advances the cursor, closing a
 * page when its vertex range is full; callers then write at the offsets they were given.
 * uploadData notes how much of the current page was used and sends what changed, and
 * uploadUsedPages does the sending again from those notes without touching the cursor. reset
 * rewinds to the first page but keeps the stores, so later writes can be compared with them.
 */
#include "renderer/scene/BatchMeshBuffer.h"

#include "foundation/Log.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"
#include "renderer/scene/ModelBatcher.h"
#include "renderer/scene/SameBytes.h"

#include <cstring>

namespace kite {
namespace renderer {

namespace {
constexpr uint16_t kUnsignedShort = 5123;  // GL_UNSIGNED_SHORT
constexpr uint16_t kStaticDraw = 35044;    // GL_STATIC_DRAW
constexpr uint16_t kDynamicDraw = 35048;   // GL_DYNAMIC_DRAW
// Starting sizes only, doubled on demand. With four vertices and six indices to a quad, both
// stores fill up together at 4096 quads.
constexpr size_t kInitialVertices = 16384;
constexpr size_t kInitialIndices = 24576;
}  // namespace

BatchMeshBuffer::BatchMeshBuffer(ModelBatcher* batcher, VertexFormat* format)
    : _vertexFormat(format), _batcher(batcher) {
    _vertexFormat->retain();
    _bytesPerVertex = format->_bytes;
    // Needs _bytesPerVertex and _batcher already set. It does not select the page it adds, so
    // _page is set separately.
    addPage();
    _page = _pages[0].get();
}

BatchMeshBuffer::~BatchMeshBuffer() {
    for (std::unique_ptr<Page>& page : _pages) {
        page->vb->destroy();
        page->vb->release();
        page->ib->destroy();
        page->ib->release();
    }
    _vertexFormat->release();
}

void BatchMeshBuffer::addPage() {
    DeviceGraphics* device = _batcher->getDevice();
    std::unique_ptr<Page> page(new Page());
    page->vb = new VertexBuffer();
    page->vb->init(device, _vertexFormat, kDynamicDraw, nullptr, 0, 0);
    page->ib = new IndexBuffer();
    page->ib->init(device, kUnsignedShort, kStaticDraw, nullptr, 0, 0);
    // A 20-byte vertex gives 81920 floats plus one. The extra float means the store is never
    // empty, and doubling from zero would never end.
    page->vData.resize(kInitialVertices * _bytesPerVertex / sizeof(float) + 1);
    page->iData.resize(kInitialIndices);
    _pages.push_back(std::move(page));
}

// The offsets in out are the cursor before it advances, and stay untouched when the request is
// refused. Growing can move a store, so pointers into it must be taken after this call.
bool BatchMeshBuffer::request(uint32_t vertexCount, uint32_t indexCount, OffsetInfo* out, bool unwritten) {
    if (vertexCount > kMaxVertices) {
        kite::log("BatchMeshBuffer:request %u vertices exceed the %u a 16-bit index can address", vertexCount,
                  kMaxVertices);
        return false;
    }
    // The batcher flushes while the previous buffer is still the current one.
    if (_batcher->getCurrentBuffer() != this) {
        _batcher->flush();
        _batcher->setCurrentBuffer(this);
    }
    // With 65000 vertices used, 600 more would make 65600, so they start a new page at vertex 0;
    // 535 more would still fit. Upload and flush come before the switch because switchPage zeroes
    // the offsets that they work from.
    if (_vertexOffset + vertexCount > kMaxVertices) {
        uploadData();
        _batcher->flush();
        switchPage();
    }
    const size_t needBytes = _byteOffset + static_cast<size_t>(vertexCount) * _bytesPerVertex;
    if (_page->vData.size() * sizeof(float) < needBytes) growVertexStore(needBytes);
    if (_page->iData.size() < static_cast<size_t>(_indexOffset) + indexCount) {
        growIndexStore(_indexOffset + indexCount);
    }
    out->byteOffset = _byteOffset;
    out->indexOffset = _indexOffset;
    out->vertexOffset = _vertexOffset;
    _vertexOffset += vertexCount;
    _indexOffset += indexCount;
    _byteOffset = static_cast<uint32_t>(needBytes);
    if (!unwritten) {
        _page->verticesChanged |= vertexCount > 0;
        _page->indicesChanged |= indexCount > 0;
    }
    return true;
}

void BatchMeshBuffer::writeVertices(uint32_t byteOffset, const void* bytes, size_t n) {
    uint8_t* store = getVertexBytes() + byteOffset;
    // The comparison counts only inside the uploaded part: past it, equal bytes in the store say
    // nothing about the GPU buffer, so they must be marked for upload.
    if (byteOffset + n <= _page->uploadedBytes && sameBytes(store, static_cast<const uint8_t*>(bytes), n)) return;
    std::memcpy(store, bytes, n);
    _page->verticesChanged = true;
}

void BatchMeshBuffer::writeIndices(uint32_t indexOffset, const uint16_t* indices, size_t count) {
    writeIndicesOf(*_page, indexOffset, indices, count);
}

void BatchMeshBuffer::writeIndicesOf(Page& page, uint32_t indexOffset, const uint16_t* indices, size_t count) {
    uint16_t* store = page.iData.data() + indexOffset;
    if (indexOffset + count <= page.uploadedIndices &&
        sameBytes(reinterpret_cast<const uint8_t*>(store), reinterpret_cast<const uint8_t*>(indices),
                  count * sizeof(uint16_t))) {
        return;
    }
    std::memcpy(store, indices, count * sizeof(uint16_t));
    page.indicesChanged = true;
}

// Resizing keeps the bytes already written for this frame, but may move them.
void BatchMeshBuffer::growVertexStore(size_t needBytes) {
    std::vector<float>& store = _page->vData;
    size_t floats = store.size();
    while (floats * sizeof(float) < needBytes) floats *= 2;
    store.resize(floats);
}

void BatchMeshBuffer::growIndexStore(size_t needIndices) {
    std::vector<uint16_t>& store = _page->iData;
    size_t indices = store.size();
    while (indices < needIndices) indices *= 2;
    store.resize(indices);
}

// Pages from earlier frames are reused before one is added. _page stays valid when _pages grows,
// since each page is allocated on its own.
void BatchMeshBuffer::switchPage() {
    ++_arrOffset;
    _vertexOffset = _indexStart = _indexOffset = _byteOffset = 0;
    if (_arrOffset >= _pages.size()) addPage();
    _page = _pages[_arrOffset].get();
}

// The used sizes are kept so that uploadUsedPages can send this page again after reset has rewound
// the cursor.
void BatchMeshBuffer::uploadData() {
    _page->usedBytes = _byteOffset;
    _page->usedIndices = _indexOffset;
    uploadPage(*_page, _byteOffset, _indexOffset);
}

void BatchMeshBuffer::uploadUsedPages(size_t lastPage) {
    for (size_t p = 0; p <= lastPage && p < _pages.size(); ++p) {
        Page& page = *_pages[p];
        uploadPage(page, page.usedBytes, page.usedIndices);
    }
}

// Vertices and indices are judged separately, so a sprite that only moved need not resend its
// indices. Each uploaded size becomes the limit up to which later writes may be compared instead
// of sent.
void BatchMeshBuffer::uploadPage(Page& page, uint32_t bytes, uint32_t indices) {
    // Bytes past the end of this frame's use are never drawn: a page that only shrank
    // keeps its GPU store as it is.
    if (page.verticesChanged && bytes > 0) {
        page.vb->replace(page.vData.data(), bytes);
        page.uploadedBytes = bytes;
        _uploadedBytes += bytes;
    }
    if (page.indicesChanged && indices > 0) {
        page.ib->replace(page.iData.data(), indices * sizeof(uint16_t));
        page.uploadedIndices = indices;
        _uploadedBytes += indices * sizeof(uint16_t);
    }
    page.verticesChanged = page.indicesChanged = false;
}

// Stores, uploaded sizes and change flags are left alone; only the cursor returns to the start.
void BatchMeshBuffer::reset() {
    _arrOffset = 0;
    _page = _pages[0].get();
    _vertexOffset = _indexStart = _indexOffset = _byteOffset = 0;
}

// Reading clears the counter, so a second call without uploads in between returns 0.
size_t BatchMeshBuffer::takeUploadedBytes() {
    const size_t bytes = _uploadedBytes;
    _uploadedBytes = 0;
    return bytes;
}

}  // namespace renderer
}  // namespace kite
