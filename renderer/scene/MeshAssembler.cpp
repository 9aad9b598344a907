/*
 * Stores script meshes as render data and mirrors each one into the vertex and index buffers of
 * the input assembler with the same index. updateIAData stores the arrays first, then creates the
 * buffers when they are absent or rewrites them from offset 0. handle passes the assembler to the
 * batcher's custom path, which draws those input assemblers with a node's matrix because the
 * constructor turns _useModel on.
 */
#include "renderer/scene/MeshAssembler.h"

#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/RetainedSlot.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"
#include "renderer/scene/ModelBatcher.h"
#include "renderer/scene/NodeProxy.h"

namespace kite {
namespace renderer {

namespace {
constexpr uint16_t kUnsignedShort = 5123;  // GL_UNSIGNED_SHORT
constexpr uint16_t kStaticDraw = 35044;    // GL_STATIC_DRAW
}  // namespace

MeshAssembler::MeshAssembler() { _useModel = true; }

MeshAssembler::~MeshAssembler() {
    if (_renderNode != nullptr) _renderNode->release();
}

void MeshAssembler::handle(NodeProxy* node, ModelBatcher* batcher, Scene*) {
    // A node given through setNode replaces the walked one as the matrix source, but the culling
    // mask still comes from the walked node.
    batcher->commitIA(_renderNode != nullptr ? _renderNode : node, this, node->getCullingMask());
    // commitIA leaves its last mesh pending in the batcher, so it is handed out here instead of
    // waiting for a later commit.
    batcher->flushIA();
}

void MeshAssembler::reset() {
    CustomAssembler::reset();
    _renderDatas.clear();
}

void MeshAssembler::setNode(NodeProxy* node) { assignRetained(_renderNode, node); }

void MeshAssembler::updateIAData(size_t index, VertexFormat* format, const SharedArray::Source& vertices,
                                 const SharedArray::Source& indices) {
    _renderDatas.updateMesh(index, vertices, indices);
    RenderData* data = _renderDatas.getRenderData(index);
    InputAssembler* ia = obtainIA(index);
    if (data == nullptr || ia == nullptr || format == nullptr) return;
    DeviceGraphics* device = DeviceGraphics::getInstance();
    if (ia->getIndexBuffer() != nullptr) {
        ia->getIndexBuffer()->update(0, data->getIndices(), data->getIBytes());
    } else {
        ia->setIndexBuffer(IndexBuffer::create(device, kUnsignedShort, kStaticDraw, data->getIndices(),
                                               data->getIBytes(), static_cast<uint32_t>(data->getIndexCount())));
    }
    if (ia->getVertexBuffer() != nullptr) {
        ia->getVertexBuffer()->update(0, data->getVertices(), data->getVBytes());
    } else {
        // Bytes over stride: 96 bytes at 24 a vertex give 4 vertices. A zero stride gives 0
        // instead of a division by zero.
        const uint32_t vertexCount = format->_bytes > 0 ? static_cast<uint32_t>(data->getVBytes() / format->_bytes) : 0;
        ia->setVertexBuffer(
            VertexBuffer::create(device, format, kStaticDraw, data->getVertices(), data->getVBytes(), vertexCount));
    }
    // The indices script gave this time, not the store's size: a shorter mesh must not
    // draw the stale tail of a longer one.
    if (ia->getIndexBuffer() != nullptr) {
        const uint32_t stored = ia->getIndexBuffer()->getCount();
        const uint32_t given = static_cast<uint32_t>(data->getIndexCount());
        // Taking the lower count also keeps the draw inside the buffer: 12 given against 6 stored
        // draws 6.
        ia->setCount(static_cast<int32_t>(given < stored ? given : stored));
    }
}

}  // namespace renderer
}  // namespace kite
