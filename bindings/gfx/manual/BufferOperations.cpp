/*
 * Carries out the buffer members that take typed arrays. Initialisation checks that the data
 * covers the store, sizes and fills the buffer, then ties a data-fetch callback to its script
 * object; updates pass their bytes straight on. The templates serve both buffer kinds.
 */
#include "bindings/gfx/manual/BufferOperations.h"

#include "bindings/gfx/manual/ScriptDataFetch.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"
#include "scripting/jswrapper/Object.h"

namespace kite {
namespace bindings {

namespace {

// Absent data leaves the store unfilled; present data must cover count elements.
bool coversStore(const TypedArrayBytes& data, uint32_t count, uint32_t bytesPerElement) {
    // The product is taken in 64 bits: 0x40000000 elements of 4 bytes are 0x100000000, which would
    // wrap to 0 in 32 bits and let an empty array pass.
    return !data.present || data.length >= static_cast<uint64_t>(count) * bytesPerElement;
}

template <typename Buffer>
void installDataFetch(Buffer* buffer) {
    // The lookup hands back a reference that is released below, after the callback has been built
    // from the owner. A buffer without a script object gives null, hence the test.
    se::Object* owner = se::Object::getObjectWithPtr(buffer);
    buffer->setFetchDataCallback(ScriptDataFetch(owner));
    if (owner != nullptr) owner->decRef();
}

template <typename Buffer>
double identityOf(Buffer* buffer) {
    // A double holds integers exactly up to 2^53, so addresses below that stay distinct.
    return static_cast<double>(reinterpret_cast<uintptr_t>(buffer));
}

}  // namespace

Outcome initVertexBuffer(renderer::VertexBuffer* buffer, renderer::DeviceGraphics* device,
                         renderer::VertexFormat* format, uint16_t usage, TypedArrayBytes data, uint32_t count) {
    // Checked before init, so a refusal leaves the buffer as it was.
    if (!coversStore(data, count, format->_bytes)) {
        return Outcome::refused("arg3 holds fewer bytes than arg4 vertices of the format take!");
    }
    buffer->init(device, format, usage, data.data, data.length, count);
    installDataFetch(buffer);
    return Outcome::done();
}

Outcome initIndexBuffer(renderer::IndexBuffer* buffer, renderer::DeviceGraphics* device, uint16_t format,
                        uint16_t usage, TypedArrayBytes data, uint32_t count) {
    if (!coversStore(data, count, renderer::IndexBuffer::bytesPerIndexOf(format))) {
        return Outcome::refused("arg3 holds fewer bytes than arg4 indices of the format take!");
    }
    buffer->init(device, format, usage, data.data, data.length, count);
    installDataFetch(buffer);
    return Outcome::done();
}

void updateVertexBuffer(renderer::VertexBuffer* buffer, uint32_t byteOffset, TypedArrayBytes data) {
    buffer->update(byteOffset, data.data, data.length);
}

void updateIndexBuffer(renderer::IndexBuffer* buffer, uint32_t byteOffset, TypedArrayBytes data) {
    buffer->update(byteOffset, data.data, data.length);
}

double vertexBufferIdentity(renderer::VertexBuffer* buffer) { return identityOf(buffer); }

double indexBufferIdentity(renderer::IndexBuffer* buffer) { return identityOf(buffer); }

}  // namespace bindings
}  // namespace kite
