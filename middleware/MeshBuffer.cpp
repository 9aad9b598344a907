/*
 * Collects vertices and indices in two streams and copies them page by page into device buffers.
 * Writers append through getVB and getIB; when either stream reports that it is full, turnPage
 * uploads both and moves to the next page. The last, partly filled page needs an upload call of
 * its own. After reset, writing starts again at page 0 and the device buffers made so far are
 * reused.
 */
#include "middleware/MeshBuffer.h"

#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"

namespace kite {
namespace middleware {

namespace {
constexpr uint16_t kUnsignedShort = 5123;  // GL_UNSIGNED_SHORT
constexpr uint16_t kStaticDraw = 35044;    // GL_STATIC_DRAW
constexpr uint16_t kDynamicDraw = 35048;   // GL_DYNAMIC_DRAW
constexpr size_t kBytesPerWord = 4;
// Indices are 16 bits wide, so a full page's vertex numbers, 0 to 65534, all fit.
constexpr size_t kMaxPageVertices = 65535;

renderer::VertexFormat* predefinedFormat(int formatId) {
    if (formatId == 5) return renderer::VertexFormat::PosUvColor;
    if (formatId == 6) return renderer::VertexFormat::PosUvTwoColor;
    return nullptr;
}
}  // namespace

MeshBuffer::MeshBuffer(int vertexFormat, size_t indexBufferSize, size_t vertexCount)
    : _vb(vertexCount * static_cast<size_t>(vertexFormat) * kBytesPerWord),
      _ib(indexBufferSize),
      _vertexFormat(vertexFormat) {
    // The limit is in bytes: format 5 gives 5 * 65535 * 4 = 1310700.
    _vb.setMaxSize(static_cast<size_t>(vertexFormat) * kMaxPageVertices * kBytesPerWord);
    _ib.setMaxSize(kMaxIndexBytes);
    // Either stream running out turns the page for both; restarting only the index
    // stream would overwrite the indices of the page's earlier draws.
    _vb.setFullCallback([this] { turnPage(); });
    _ib.setFullCallback([this] { turnPage(); });
    addPage();
}

MeshBuffer::~MeshBuffer() {
    for (renderer::IndexBuffer* buffer : _ibArr) buffer->release();
    for (renderer::VertexBuffer* buffer : _vbArr) buffer->release();
}

// The uploads come first because they read the stream positions and the page number, which reset
// and next then change.
void MeshBuffer::turnPage() {
    uploadVB();
    uploadIB();
    _vb.reset();
    _ib.reset();
    next();
}

void MeshBuffer::addPage() {
    renderer::DeviceGraphics* device = renderer::DeviceGraphics::getInstance();
    // Buffers from an earlier pass stay in the arrays, so one is created only when the array does
    // not reach this page yet.
    if (_ibArr.size() <= _bufferPos) {
        renderer::IndexBuffer* ib = renderer::IndexBuffer::create(device, kUnsignedShort, kStaticDraw, nullptr, 0,
                                                                  static_cast<uint32_t>(_ib.getCapacity() / 2));
        if (ib != nullptr) {
            ib->retain();
            _ibArr.push_back(ib);
        }
    }
    if (_vbArr.size() <= _bufferPos) {
        renderer::VertexFormat* format = predefinedFormat(_vertexFormat);
        // An id other than 5 or 6 has no format; the count is then 0, and the null format is not
        // read.
        const uint32_t vertices = format != nullptr && format->_bytes > 0
                                      ? static_cast<uint32_t>(_vb.getCapacity() / format->_bytes)
                                      : 0;
        renderer::VertexBuffer* vb = renderer::VertexBuffer::create(device, format, kDynamicDraw, nullptr, 0, vertices);
        if (vb != nullptr) {
            vb->retain();
            _vbArr.push_back(vb);
        }
    }
}

void MeshBuffer::uploadVB() {
    if (_vb.getCurPos() == 0 || _bufferPos >= _vbArr.size()) return;
    _vbArr[_bufferPos]->update(0, _vb.getBuffer(), _vb.getCurPos());
}

void MeshBuffer::uploadIB() {
    if (_ib.getCurPos() == 0 || _bufferPos >= _ibArr.size()) return;
    _ibArr[_bufferPos]->update(0, _ib.getBuffer(), _ib.getCurPos());
}

void MeshBuffer::next() {
    ++_bufferPos;
    addPage();
}

void MeshBuffer::reset() {
    _bufferPos = 0;
    _vb.reset();
    _ib.reset();
}

}  // namespace middleware
}  // namespace kite
