#include "renderer/scene/BatchMeshBuffer.h"

#include "foundation/Log.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"
#include "renderer/scene/ModelBatcher.h"

namespace kite {
namespace renderer {

namespace {
constexpr uint16_t kUnsignedShort = 5123;  // GL_UNSIGNED_SHORT
constexpr uint16_t kStaticDraw = 35044;    // GL_STATIC_DRAW
constexpr uint16_t kDynamicDraw = 35048;   // GL_DYNAMIC_DRAW
constexpr size_t kInitialVertices = 16384;
constexpr size_t kInitialIndices = 24576;
}  // namespace

BatchMeshBuffer::BatchMeshBuffer(ModelBatcher* batcher, VertexFormat* format)
    : _vertexFormat(format), _batcher(batcher) {
    _vertexFormat->retain();
    _bytesPerVertex = format->_bytes;
    _vData.resize(kInitialVertices * _bytesPerVertex / sizeof(float) + 1);
    _iData.resize(kInitialIndices);
    addPage();
    _vb = _vbArr[0];
    _ib = _ibArr[0];
}

BatchMeshBuffer::~BatchMeshBuffer() {
    for (VertexBuffer* vb : _vbArr) {
        vb->destroy();
        vb->release();
    }
    for (IndexBuffer* ib : _ibArr) {
        ib->destroy();
        ib->release();
    }
    _vertexFormat->release();
}

void BatchMeshBuffer::addPage() {
    DeviceGraphics* device = _batcher->getDevice();
    auto* vb = new VertexBuffer();
    vb->init(device, _vertexFormat, kDynamicDraw, nullptr, 0, 0);
    auto* ib = new IndexBuffer();
    ib->init(device, kUnsignedShort, kStaticDraw, nullptr, 0, 0);
    _vbArr.push_back(vb);
    _ibArr.push_back(ib);
}

bool BatchMeshBuffer::request(uint32_t vertexCount, uint32_t indexCount, OffsetInfo* out) {
    if (vertexCount > kMaxVertices) {
        kite::log("BatchMeshBuffer:request %u vertices exceed the %u a 16-bit index can address", vertexCount,
                  kMaxVertices);
        return false;
    }
    if (_batcher->getCurrentBuffer() != this) {
        _batcher->flush();
        _batcher->setCurrentBuffer(this);
    }
    if (_vertexOffset + vertexCount > kMaxVertices) {
        uploadData();
        _batcher->flush();
        switchPage();
    }
    const size_t needBytes = _byteOffset + static_cast<size_t>(vertexCount) * _bytesPerVertex;
    if (_vData.size() * sizeof(float) < needBytes) growVertexStore(needBytes);
    if (_iData.size() < static_cast<size_t>(_indexOffset) + indexCount) growIndexStore(_indexOffset + indexCount);
    out->byteOffset = _byteOffset;
    out->indexOffset = _indexOffset;
    out->vertexOffset = _vertexOffset;
    _vertexOffset += vertexCount;
    _indexOffset += indexCount;
    _byteOffset = static_cast<uint32_t>(needBytes);
    return true;
}

void BatchMeshBuffer::growVertexStore(size_t needBytes) {
    size_t floats = _vData.size();
    while (floats * sizeof(float) < needBytes) floats *= 2;
    _vData.resize(floats);
}

void BatchMeshBuffer::growIndexStore(size_t needIndices) {
    size_t indices = _iData.size();
    while (indices < needIndices) indices *= 2;
    _iData.resize(indices);
}

void BatchMeshBuffer::switchPage() {
    ++_arrOffset;
    _vertexOffset = _indexStart = _indexOffset = _byteOffset = 0;
    if (_arrOffset >= _vbArr.size()) addPage();
    _vb = _vbArr[_arrOffset];
    _ib = _ibArr[_arrOffset];
}

void BatchMeshBuffer::uploadData() {
    if (_byteOffset > 0) _vb->update(0, _vData.data(), _byteOffset);
    if (_indexOffset > 0) _ib->update(0, _iData.data(), _indexOffset * sizeof(uint16_t));
    _uploadedBytes += _byteOffset + _indexOffset * sizeof(uint16_t);
}

void BatchMeshBuffer::reset() {
    _arrOffset = 0;
    _vb = _vbArr[0];
    _ib = _ibArr[0];
    _vertexOffset = _indexStart = _indexOffset = _byteOffset = 0;
}

size_t BatchMeshBuffer::takeUploadedBytes() {
    const size_t bytes = _uploadedBytes;
    _uploadedBytes = 0;
    return bytes;
}

}  // namespace renderer
}  // namespace kite
